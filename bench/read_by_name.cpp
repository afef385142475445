// A read among 100,000 objects, where the names table is far larger than the caches.

#include "bench/reads_by_name.h"

int main() { bench::compare_reads_by_name({.name = "read_by_name", .objects = 100'000, .passes = 1, .limit = 3.0}); }
