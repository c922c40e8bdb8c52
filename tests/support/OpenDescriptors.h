#pragma once

namespace corvasel::test {

// How many descriptors this process has open: a reading that closes all it
// opened leaves the count as it found it.
int OpenDescriptors();

} // namespace corvasel::test
