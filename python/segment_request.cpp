/*
 * Turns the words and numbers of a SegmentWords into a SegmentRequest, stopping at the first value
 * that does not fit. ReadSegmentRequest takes the fields in turn: option words go through Word,
 * the fraction and blur through Within, and each selection through ReadCriterion, which writes
 * into the options' criteria array. A misfit throws, so the caller gets a complete request or
 * none.
 */
#include "python/segment_request.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "base/split_list.h"
#include "operations/option_words.h"

namespace {

// The limits tilvax-cli segment checks its values against.
constexpr double BlurSigmaLimit = 1000000;
constexpr double CriterionValueLimit = 1e30;
constexpr long long PassesLimit = std::numeric_limits<decltype(AnalysisOptions::WatershedPasses)>::max();
constexpr long long ThreadLimit = 64;

std::string Shown(double v) {
  char text[32];
  // Without a format, to_chars writes the shortest text that reads back as the same double, so 1.5
  // shows as 1.5; 32 characters hold the longest.
  const auto end = std::to_chars(text, text + sizeof text, v).ptr;
  return std::string(text, end);
}

[[noreturn]] void Refuse(const std::string& name, const std::string& meaning, const std::string& given) {
  throw std::invalid_argument(name + " needs " + meaning + ", not " + given);
}

template <class Words>
auto Word(const Words& words, const std::string& name, const std::string& text) {
  const auto code = FindOptionWord(words, text);
  // Refuse does not return, so code holds a value when it is dereferenced below.
  if (!code) Refuse(name, OptionWordChoices(words), "\"" + text + "\"");
  return *code;
}

double Within(const std::string& name, const std::string& meaning, double v, double lowest, double highest) {
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(v >= lowest && v <= highest)) Refuse(name, meaning, Shown(v));
  return v;
}

// NAME:over|under[:VALUE], as --select takes it.
void ReadCriterion(const std::string& text, std::array<SelectCriterion, CriterionCount>& criteria) {
  const std::string meaning = "NAME:over|under[:VALUE] with NAME " + OptionWordChoices(CriterionWords);
  const std::vector<std::string_view> parts = SplitList(text, ':');
  if (parts.size() < 2 || parts.size() > 3) Refuse("select", meaning, "\"" + text + "\"");
  const std::optional<int> criterion = FindOptionWord(CriterionWords, parts[0]);
  const std::optional<bool> over = FindOptionWord(SideWords, parts[1]);
  if (!criterion || !over) Refuse("select", meaning, "\"" + text + "\"");
  SelectCriterion& c = criteria[std::size_t(*criterion)];
  // A criterion named twice keeps one entry and the later side wins. A missing VALUE leaves the
  // threshold alone: area:over:50 followed by area:under selects under 50.
  c.Enabled = true;
  c.Over = *over;
  if (parts.size() == 3) {
    double v = 0;
    const std::string_view value = parts[2];
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), v);
    // from_chars stops at the first character it can't use, so the end check refuses 50x. It also
    // accepts inf and nan, which the negated limit turns away.
    if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
        !(std::abs(v) <= CriterionValueLimit))
      Refuse("select", meaning, "\"" + text + "\"");
    c.Threshold = float(v);
  }
}

}  // namespace

SegmentRequest ReadSegmentRequest(const SegmentWords& w) {
  SegmentRequest r;
  AnalysisOptions& o = r.Options;
  o.SegmentMethod = Word(MethodWords, "method", w.Method);
  if (o.SegmentMethod == MethodGroup) {
    // Group assigns pixels to colour groups picked from a first segmentation, which a call
    // with one image and no picks has none of.
    std::vector<OptionWord<int>> others;
    for (const auto& word : MethodWords)
      if (word.second != MethodGroup) others.push_back(word);
    throw std::invalid_argument("method group needs colour groups picked from a first segmentation; choose " +
                                OptionWordChoices(others));
  }
  o.DistanceMeasure = Word(DistanceWords, "distance", w.Distance);
  o.ThresholdType = Word(ThresholdTypeWords, "threshold_type", w.ThresholdType);
  o.PixelsMode = w.Pixels;
  o.ThresholdFraction = float(Within("fraction", "a number from 0 to 1", w.Fraction, 0, 1));
  o.BlurSigma = float(Within("blur", "a scale from 0 to 1000000", w.Blur, 0, BlurSigmaLimit));
  // Checked while still a long long: the narrowing below would turn 256 into 0.
  if (w.Passes < 0 || w.Passes > PassesLimit)
    Refuse("passes", "a whole number from 0 to " + std::to_string(PassesLimit), std::to_string(w.Passes));
  o.WatershedPasses = std::uint8_t(w.Passes);
  for (const std::string& criterion : w.Select) ReadCriterion(criterion, o.SelectCriteria);
  for (const std::string& mode : w.Connect) r.Joins.push_back(Word(ConnectModeWords, "connect", mode));
  // The lower bound is the smallest normal float, since 1e-50 is above 0 as a double but would
  // become 0 as a float. NaN fails here too.
  if (!(w.UnitLength >= std::numeric_limits<float>::min() && w.UnitLength <= std::numeric_limits<float>::max()))
    Refuse("unit_length", "a number above 0", Shown(w.UnitLength));
  r.UnitLength = float(w.UnitLength);
  if (w.Threads < 0 || w.Threads > ThreadLimit)
    Refuse("threads", "a whole number from 0 to " + std::to_string(ThreadLimit), std::to_string(w.Threads));
  o.Threads = w.Threads > 0 ? int(w.Threads) : DefaultWorkerThreads();
  o.Render.Threads = o.Threads;
  // The analysis touches its own document alone: no panel, no code panel, no report file.
  o.PanelsFollow = false;
  o.WriteReport = false;
  return r;
}
