# cmake -DSYMBOL=name -DIN=file -DOUT=source.cpp -P embed_file.cmake:
# writes a C++ source defining `extern const char SYMBOL[]` as IN's bytes.
file(READ "${IN}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
# A line of the file, a line of the source.
string(REPLACE "'\\x0a'," "'\\x0a',\n  " bytes "${bytes}")
file(WRITE "${OUT}.new"
  "// Generated from ${IN} by cmake/embed_file.cmake.\n"
  "extern const char ${SYMBOL}[];\n"
  "const char ${SYMBOL}[] = {\n  ${bytes}'\\0'};\n")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
