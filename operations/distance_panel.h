// What the Distance panel's radios do, and the panel's texts. The Qt panel shows the radios
// checked by IsDistanceRadioChecked and calls ChooseDistanceSetting on a click; nothing else.
//
// The first three radios (group box "Distance Measure") set DistanceMeasure, the last three
// (group box "Treshold Type") set ThresholdType. A click does not segment again: the new
// planes take effect at the next segmentation.
#pragma once

#include <array>

enum class DistanceRadio : int { RgbFull, GrayIntensity, HueSaturation, Intensity, OneGroup, TwoGroups };

inline constexpr const char* DistancePanelCaption = "Distance";
inline constexpr const char* DistanceMeasureBoxText = "Distance Measure";
inline constexpr const char* ThresholdTypeBoxText = "Treshold Type";
// Indexed by DistanceRadio.
inline constexpr std::array<const char*, 6> DistanceRadioTexts = {
    "&RGB (Full)", "&Gray (Intensity)", "Hue + &Saturation", "&Intensity", "&One Group", "T&wo groups"};

// Stores the radio's setting; with a current document, ComputeProjection then BuildChannels.
void ChooseDistanceSetting(DistanceRadio radio);
// Whether the radio shows as checked for the current settings.
bool IsDistanceRadioChecked(DistanceRadio radio);
