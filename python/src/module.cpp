// Start-up of the module cirjump._core: one function per deliverable, each the gateway
// of the MATLAB and Octave file of the same name compiled with the host layer's Python
// back end, and the package's two exception classes.
#define CIRJUMP_IMPORTS_NUMPY
#include "host/host.h"

// The list of deliverables, as CIRJUMP_FUNCTION(name) lines (made by the build).
#define CIRJUMP_FUNCTION(name) \
  PyObject* host_python_##name(PyObject*, PyObject* const*, Py_ssize_t, PyObject*);
#define CIRJUMP_LAYER_FUNCTION CIRJUMP_FUNCTION
#include "functions.inc"
#include "layer_functions.inc"
#undef CIRJUMP_FUNCTION
#undef CIRJUMP_LAYER_FUNCTION

namespace {

#define CIRJUMP_FUNCTION(name)                                                       \
  {#name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(host_python_##name)), \
   METH_FASTCALL | METH_KEYWORDS, nullptr},

// Docstrings come from cirjump._docs at import; the table is filled in before the module
// object (and its functions) exist.
PyMethodDef methods[] = {
#include "functions.inc"
    {nullptr, nullptr, 0, nullptr}};
#undef CIRJUMP_FUNCTION

// The package's own layer's functions, under private names.
#define CIRJUMP_LAYER_FUNCTION(name)                                                  \
  {"_" #name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(host_python_##name)), \
   METH_FASTCALL | METH_KEYWORDS, nullptr},
PyMethodDef layer_methods[] = {
#include "layer_functions.inc"
    {nullptr, nullptr, 0, nullptr}};
#undef CIRJUMP_LAYER_FUNCTION

PyModuleDef module = {PyModuleDef_HEAD_INIT, "cirjump._core",
                      "The kernels of cirjump (use the cirjump package).", -1, methods,
                      nullptr, nullptr, nullptr, nullptr};

// FUNCTIONS: the functions' names in the order of the list of deliverables.
bool add_function_names(PyObject* mod) {
  Py_ssize_t n = 0;
  while (methods[n].ml_name != nullptr) ++n;
  PyObject* names = PyTuple_New(n);
  if (names == nullptr) return false;
  for (Py_ssize_t k = 0; k < n; ++k) {
    PyObject* s = PyUnicode_FromString(methods[k].ml_name);
    if (s == nullptr) {
      Py_DECREF(names);
      return false;
    }
    PyTuple_SetItem(names, k, s);
  }
  const bool ok = PyModule_AddObjectRef(mod, "FUNCTIONS", names) == 0;
  Py_DECREF(names);
  return ok;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) PyObject* PyInit__core() {
  import_array();
  PyObject* docs_module = PyImport_ImportModule("cirjump._docs");
  if (docs_module == nullptr) return nullptr;
  // Held for the life of the process: the method table points into its strings.
  PyObject* docs = PyObject_GetAttrString(docs_module, "DOCS");
  Py_DECREF(docs_module);
  if (docs == nullptr) return nullptr;
  for (PyMethodDef* m = methods; m->ml_name != nullptr; ++m) {
    PyObject* d = PyDict_GetItemString(docs, m->ml_name);
    if (d != nullptr) m->ml_doc = PyUnicode_AsUTF8AndSize(d, nullptr);
    if (m->ml_doc == nullptr) PyErr_Clear();
  }
  PyObject* mod = PyModule_Create(&module);
  if (mod == nullptr) return nullptr;
  using host::backend::type_error;
  using host::backend::value_error;
  value_error = PyErr_NewExceptionWithDoc(
      "cirjump.Error",
      "Arguments a cirjump function cannot take. Subclass of ValueError; `reason` holds the\n"
      "reason as in the MATLAB identifier <function>:<reason>, `function` the function.\n"
      "Wrong types raise its subclass cirjump.ArgumentTypeError, also a TypeError.",
      PyExc_ValueError, nullptr);
  // Also a cirjump.Error, so that one except clause catches every refusal of the package.
  PyObject* bases =
      value_error == nullptr ? nullptr : PyTuple_Pack(2, value_error, PyExc_TypeError);
  type_error =
      bases == nullptr
          ? nullptr
          : PyErr_NewExceptionWithDoc(
                "cirjump.ArgumentTypeError",
                "An argument of a type a cirjump function cannot take (complex, non-numeric)\n"
                "or a call with missing or unknown arguments. Subclass of cirjump.Error and\n"
                "TypeError; `reason` and `function` as for cirjump.Error.",
                bases, nullptr);
  Py_XDECREF(bases);
  if (value_error == nullptr || type_error == nullptr ||
      PyModule_AddObjectRef(mod, "Error", value_error) < 0 ||
      PyModule_AddObjectRef(mod, "ArgumentTypeError", type_error) < 0 ||
      !add_function_names(mod) || PyModule_AddFunctions(mod, layer_methods) < 0) {
    Py_DECREF(mod);
    return nullptr;
  }
  return mod;
}
