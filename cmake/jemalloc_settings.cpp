// Compiled into each program that links jemalloc. A snapshot's units are
// thousands of small records of a few sizes made and freed together; with the
// default per-thread caches (up to 200 blocks a size) most of them go through
// the shared arenas in batches. Caches scaled to the size's slab (up to 2048
// blocks) keep them per thread; jemalloc's cache collection still hands unused
// blocks back over time.
extern "C" const char* malloc_conf;
const char* malloc_conf = "lg_tcache_nslots_mul:5,tcache_nslots_small_max:2048";
