// The small helpers are built without C++ exceptions, yet the standard
// strings and containers still call the run-time's "throw" functions when a
// length is impossible or memory runs out, and its operator new throws
// std::bad_alloc.  The run-time's versions make the exception objects, which
// link its exception classes with their copy-on-write strings and the
// unwinder (about 100 KB) into programs that never catch anything.  These
// end the program as an uncaught exception ends the others
// (base/terminate_handler.cpp): std::abort.
#include <cstdlib>
#include <new>

namespace std {

void __throw_bad_alloc() { std::abort(); }
void __throw_bad_array_new_length() { std::abort(); }
void __throw_bad_function_call() { std::abort(); }
void __throw_length_error(const char*) { std::abort(); }
void __throw_logic_error(const char*) { std::abort(); }
void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }

}  // namespace std

void* operator new(std::size_t size) {
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    std::abort();
}
