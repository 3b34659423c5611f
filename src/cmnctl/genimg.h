// Generated images: the arrow triangles that scroll bars and radio groups
// put on their menu buttons, one per screen description and orientation,
// drawn once at double size, reduced with filtering and kept until the
// screen description goes away.
#pragma once

#include <stdint.h>

class gfxdc;
struct scrndesc;

namespace genimg {

// Image kinds.
enum : uint32_t { ARROW = 0 };

// The image of that kind for an orientation word (variant) and screen
// description, made on first use. The cache keeps it; never null.
gfxdc* Lookup(uint32_t uKind, uint32_t uVariant, const scrndesc* pStyle);
// Deletes the images made for that description.
void PurgeStyle(const scrndesc* pStyle);
// Deletes every image.
void Flush();
// Number of images held (tests).
uint32_t GetCount();

}  // namespace genimg
