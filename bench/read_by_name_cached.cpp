// A read among 1,000 objects, which stay in cache: the work of the read itself.

#include "bench/reads_by_name.h"

int main() {
  bench::compare_reads_by_name({.name = "read_by_name_cached", .objects = 1'000, .passes = 100, .limit = 1.5});
}
