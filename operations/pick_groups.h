// Picking colour groups with the mouse. Choosing Pick Groups empties the colour groups, steps
// the tool panels aside and opens the "Message" panel; each left click in a view adds the
// clicked segment as the next colour group and marks it; a right click, Escape in the view or
// closing "Message" ends picking: the panels return, the mouse mode is Info again, and the
// Group method is offered when at least one group exists.
#pragma once

#include <cstdint>

#include "model/segmenter.h"

inline constexpr const char* PickGroupsMessage =
    "Left-click one segment in the image for each colour group you want (up to 20).\n"
    "Right-click once when you are finished.";

void StartPickGroups();
// False when not picking, when the segment is no segment, or when 20 groups exist.
bool PickColourGroup(Segmenter& s, std::uint32_t segment);
// A click in the view: PickColourGroup, but a colour some group has already is refused, and
// the status bar says which group has it. (The command line's --colour-group takes its
// points as given.)
bool PickNewColourGroup(Segmenter& s, std::uint32_t segment);
// Does nothing unless picking.
void EndPickGroups();
bool PickingGroups();
// The Group radio of the Segment panel is enabled: colour groups exist.
bool GroupMethodAvailable();
