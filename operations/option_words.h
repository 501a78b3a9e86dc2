// The words a front end takes for the codes of the analysis settings: the segmentation
// methods, distances, threshold types, selection criteria and their sides, Connect modes and
// code area types. One table each, so that every front end (tilvax-cli's option table, the
// Python module) offers the same words for the same codes.
#pragma once

#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "codegen/code_generator.h"
#include "model/panel_modes.h"
#include "model/settings.h"

template <class Code>
using OptionWord = std::pair<std::string_view, Code>;

inline constexpr OptionWord<int> MethodWords[] = {{"threshold", MethodThreshold}, {"label", MethodLabel},
                                                  {"watershed", MethodWatershed}, {"binarize", MethodBinarize},
                                                  {"edgedif", MethodEdgeDif},     {"group", MethodGroup}};
inline constexpr OptionWord<int> DistanceWords[] = {{"rgb", DistanceRgb}, {"gray", DistanceGray}, {"huesat", DistanceHueSat}};
inline constexpr OptionWord<int> ThresholdTypeWords[] = {
    {"intensity", ThresholdIntensity}, {"onegroup", ThresholdOneGroup}, {"twogroups", ThresholdTwoGroups}};
inline constexpr OptionWord<int> CriterionWords[] = {
    {"ishole", CriterionIsHole}, {"hashole", CriterionHasHole}, {"aspect", CriterionAspect},
    {"elliptic", CriterionElliptic}, {"rect", CriterionRect}, {"area", CriterionArea},
    {"length", CriterionLength}, {"width", CriterionWidth}, {"tresh", CriterionTresh},
    {"border", CriterionBorder}};
inline constexpr OptionWord<bool> SideWords[] = {{"over", true}, {"under", false}};
inline constexpr OptionWord<ConnectModeKind> ConnectModeWords[] = {
    {"full", ConnectModeKind::Full},       {"partly", ConnectModeKind::Partly},
    {"pairs", ConnectModeKind::OnlyPairs}, {"holes", ConnectModeKind::HolesToParent},
    {"selected", ConnectModeKind::Selected}, {"sameparent", ConnectModeKind::SameParent}};
inline constexpr OptionWord<int> AreaTypeWords[] = {
    {"circle", AreaCircle}, {"rectangle", AreaRectangle}, {"polygon", AreaPolygon}, {"auto", AreaAutoChoice}};

// The code a word stands for, or nothing for a word the table does not hold. `words` is one
// of the tables above, or any sequence of OptionWord.
template <class Words>
auto FindOptionWord(const Words& words, std::string_view text) -> std::optional<decltype(std::begin(words)->second)> {
  for (const auto& [word, code] : words)
    if (word == text) return code;
  return std::nullopt;
}

// "a, b or c": the words as a sentence names the choice, as the error messages say it.
template <class Words>
std::string OptionWordChoices(const Words& words) {
  std::string text;
  const std::size_t count = std::size(words);
  std::size_t k = 0;
  for (const auto& word : words) {
    if (k > 0) text += k + 1 == count ? " or " : ", ";
    text += word.first;
    ++k;
  }
  return text;
}
