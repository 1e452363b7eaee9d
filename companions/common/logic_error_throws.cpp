// The standard strings and containers call the run-time's "throw" functions
// when a length or a position is impossible.  The run-time's versions build
// std::length_error and its kin, whose messages are copy-on-write strings:
// they link the run-time's two whole string classes with their unwind tables
// (about 80 KB) into programs that never catch those errors.  Here nothing
// catches them, so they would end the program as an uncaught exception ends
// it (base/terminate_handler.cpp); these end it at once, the same way.
// Memory running out still throws std::bad_alloc, which the text-file reader
// catches; std::bad_function_call keeps the run-time's own thrower.
#include <cstdlib>
#include <new>

namespace std {

void __throw_bad_alloc() { throw std::bad_alloc(); }
void __throw_bad_array_new_length() { throw std::bad_array_new_length(); }
void __throw_length_error(const char*) { std::abort(); }
void __throw_logic_error(const char*) { std::abort(); }
void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }

}  // namespace std
