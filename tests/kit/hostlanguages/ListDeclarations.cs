// Prints what a compiled assembly declares for native calls, as the runtime
// will read it: one line per DllImport method and per integer constant.
//   extern NAME MODULE ENTRYPOINT CONVENTION SETLASTERROR RETURN MARSHAL TYPE:NAME...
//   const NAME VALUE
//   struct NAME SIZE TYPE:FIELD...   (a value type laid out in sequence)
using System;
using System.Reflection;
using System.Runtime.InteropServices;

static class ListDeclarations {
    const BindingFlags Everything = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Static;

    static void Main(string[] args) {
        Assembly assembly = Assembly.LoadFrom(args[0]);
        foreach (Type type in assembly.GetTypes()) {
            foreach (MethodInfo method in type.GetMethods(Everything)) {
                var import = (DllImportAttribute)Attribute.GetCustomAttribute(method, typeof(DllImportAttribute));
                if (import == null) continue;
                var marshal = (MarshalAsAttribute)Attribute.GetCustomAttribute(method.ReturnParameter,
                                                                              typeof(MarshalAsAttribute));
                Console.Write("extern {0} {1} {2} {3} {4} {5} {6}", method.Name, import.Value, import.EntryPoint,
                              import.CallingConvention, import.SetLastError, method.ReturnType,
                              marshal == null ? "-" : marshal.Value.ToString());
                foreach (ParameterInfo parameter in method.GetParameters())
                    Console.Write(" {0}:{1}", parameter.ParameterType, parameter.Name);
                Console.WriteLine();
            }
            foreach (FieldInfo field in type.GetFields(Everything))
                if (field.IsLiteral && field.FieldType == typeof(int))
                    Console.WriteLine("const {0} {1}", field.Name, field.GetRawConstantValue());
            if (type.IsValueType && !type.IsEnum && type.IsLayoutSequential) {
                Console.Write("struct {0} {1}", type.Name, Marshal.SizeOf(type));
                foreach (FieldInfo field in type.GetFields(BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance))
                    Console.Write(" {0}:{1}", field.FieldType, field.Name);
                Console.WriteLine();
            }
        }
    }
}
