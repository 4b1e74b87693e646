#pragma once

// Loops over rows of pixels built in a version for each width of vector
// the processor may have, the widest it has chosen at start: taking RGB
// pixels apart in vectors needs byte shuffles (SSSE3), which the baseline
// lacks.
#define STROBILO_VECTOR_CLONES __attribute__((target_clones("default", "arch=x86-64-v2", "arch=x86-64-v3", "arch=x86-64-v4")))
