// An exception that nothing catches ends the program as the C++ run-time's
// own handler would, without its report: that report goes to a console
// these windowed programs do not have, and naming the exception's type
// would link the run-time's whole symbol demangler (about 50 KB) into every
// program a user downloads.  Each program links this file itself; in a
// library it would never be chosen over the run-time's.
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
