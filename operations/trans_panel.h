// The Trans panel without its window: the perspective values X, Y (the centre of the horizon,
// centred image coordinates) and K, the Inverse choice, and Accept.
//
// The values live while the panel is open; opening resets them to 0, the current image's
// height and 1. Inverse is a setting (AppSettings().TransInverse) and outlives the panel.
// While the panel is open it receives the code panel's Poly Points hand-off: an outline
// reduced to four corners, with Inverse checked, puts its estimated horizon into the edits.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "codegen/polygon_reduction.h"
#include "document/image_transforms.h"

struct Segmenter;

inline constexpr int TransDigits = 4;
// An edit's value is read from at most this many characters of its text.
inline constexpr std::size_t TransEditLimit = 20;
inline constexpr const char* TransInverseText = "Inverse";
inline constexpr const char* TransHorizonGroupText = "Center of Horizon";

enum class TransField { X, Y, K };

// The panel's values.
Perspective& TransValues();
// The panel has just been created: the values from the current image, the hand-off installed.
void OpenTransPanel();
// The panel is going away: nothing is handed to it any more.
void CloseTransPanel();
// An edit's text changed: its value becomes the number at the start of the text.
void TransPanelEdit(TransField field, const std::string& text);
// The text an edit shows for the current value (4 significant digits).
std::string TransPanelText(TransField field);
// The Inverse box was clicked.
void TransPanelToggleInverse();
// Enter: Unwarp (Inverse) or Warp of the current document with the values. Without a
// current document nothing happens; a refused perspective says why.
void TransPanelAccept();
// The hand-off receiver: with Inverse checked, the estimated horizon of the four corners
// becomes the edits' text and so the values; without a finite horizon nothing changes.
void OfferHorizon(std::uint32_t segment, const std::array<ContourPoint, 4>& corners);

// The outline of segment seg reduced pass by pass, as Poly Points "-" does, until it has four
// corners; nothing when the passes run out or skip past four.
std::optional<std::array<ContourPoint, 4>> ReduceToFourCorners(const Segmenter& s, std::uint32_t seg);
