// Giving a container's storage back to the allocator.
#pragma once

// `v = {}` would not do it: it picks the initializer-list assignment, which empties the
// container and keeps its capacity, so a "released" plane of a large image stays allocated.
template <class Container>
void ReleaseStorage(Container& c) {
  Container().swap(c);
}
