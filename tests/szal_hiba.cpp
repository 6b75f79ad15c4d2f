// Preloaded into the program by the end-to-end tests: the system refuses to start any thread, as
// it does for a process at its limit of threads.
#include <pthread.h>

#include <cerrno>

extern "C" int pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) {
  return EAGAIN;
}
