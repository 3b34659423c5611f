// The owning pointer array is a template used inline by its owners; this
// unit compiles its header on its own so that it stays self-contained.
#include "library.h"
