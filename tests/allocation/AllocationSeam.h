// Fails the allocations of one thread, or of the others, on demand, as
// memory running out would. This program replaces the global operator new
// (and delete) with versions over malloc that consult the seams.
#pragma once

#include <cstdint>

namespace hdxtest {

// Armed with n, the n-th operator new of the calling thread (counted from
// the arming) throws std::bad_alloc, and so does every later one until
// Disarm: memory that has run out does not come back by itself.
void ArmAllocationFailure(uint64_t n);
// The same, but only the n-th fails: the caller may go on, as where one
// large request could not be met and smaller ones still can.
void ArmOneAllocationFailure(uint64_t n);
void DisarmAllocationFailure();
// Whether an allocation failed on this thread since it was last armed.
bool AllocationFailed();
// Allocations counted on this thread since it was armed.
uint64_t AllocationsSinceArmed();

// Armed with n, the n-th operator new made by the threads other than the
// calling one, counted together from the arming, throws std::bad_alloc;
// only that one. Which thread makes it depends on how they run. Disarm
// tells whether it came.
void ArmOtherThreadsFailure(uint64_t n);
// The same, but every one from the n-th on fails, as where memory is gone
// for good: a worker's report of its failure finds none either.
void ArmOtherThreadsFailureFrom(uint64_t n);
bool DisarmOtherThreadsFailure();

}  // namespace hdxtest
