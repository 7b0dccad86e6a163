// See alloc_count.hpp. C, so the replacements match the C library's own declarations exactly.
#include <stddef.h>
#include <stdint.h>

static uint64_t g_process;
static _Thread_local uint64_t g_thread __attribute__((tls_model("initial-exec")));

static void count_one(void) {
  __atomic_fetch_add(&g_process, 1, __ATOMIC_RELAXED);
  ++g_thread;
}

uint64_t cadenza_alloc_count_process(void) { return __atomic_load_n(&g_process, __ATOMIC_RELAXED); }
uint64_t cadenza_alloc_count_thread(void) { return g_thread; }

#if defined(__SANITIZE_ADDRESS__)
#define CADENZA_ALLOC_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CADENZA_ALLOC_HOOKS 1
#endif
#endif

#ifdef CADENZA_ALLOC_HOOKS
// The sanitizer owns malloc; its allocator calls these on every allocation of any kind.
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));

static void on_malloc(const volatile void* ptr, size_t size) {
  (void)ptr;
  (void)size;
  count_one();
}
static void on_free(const volatile void* ptr) { (void)ptr; }

__attribute__((constructor)) static void install_hooks(void) {
  __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
}
#else
// The C library's allocator under its own names; free, memalign and friends stay its own, so
// every block still comes from and returns to one heap.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* ptr, size_t size);
void* __libc_memalign(size_t alignment, size_t size);

void* malloc(size_t size) {
  count_one();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  count_one();
  return __libc_calloc(count, size);
}
void* realloc(void* ptr, size_t size) {
  count_one();
  return __libc_realloc(ptr, size);
}
// Over-aligned operator new comes here.
void* aligned_alloc(size_t alignment, size_t size) {
  count_one();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return 22;  // EINVAL
  count_one();
  void* p = __libc_memalign(alignment, size);
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
#endif
