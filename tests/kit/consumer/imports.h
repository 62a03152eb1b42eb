#ifndef MORVANA_CONSUMER_IMPORTS_H
#define MORVANA_CONSUMER_IMPORTS_H
int MorvanaImportsResolved(void);
int MorvanaGestureImportsResolved(void);
#endif
