#include "operations/history.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "base/row_bands.h"
#include "base/run_length.h"
#include "display/render.h"
#include "document/image_size.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "model/shell.h"
#include "operations/image_setup.h"
#include "operations/pipeline.h"
#include "operations/publish.h"
#include "operations/session.h"
#include "segment/trace.h"

namespace {

using Block = std::vector<std::uint8_t>;
using WeakBlock = std::weak_ptr<const Block>;

// Whether two byte blocks are equal, compared a megabyte a band on the worker threads: at
// 24 megapixels an image is 72 MB. Only images whose serials say nothing get here.
bool SameBytes(const Block& a, const Block& b) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  constexpr std::size_t Chunk = std::size_t{1} << 20;
  const auto chunks = std::uint32_t((a.size() + Chunk - 1) / Chunk);
  std::atomic<bool> differ{false};
  ForEachRowBand(chunks, WorkerThreads(), 1, [&](std::uint32_t begin, std::uint32_t end) {
    const std::size_t from = std::size_t{begin} * Chunk, to = std::min(std::size_t{end} * Chunk, a.size());
    if (!differ.load(std::memory_order_relaxed) && std::memcmp(a.data() + from, b.data() + from, to - from) != 0)
      differ.store(true, std::memory_order_relaxed);
  });
  return !differ.load();
}

bool HasSegmentation(const Segmenter& s) { return s.SegmentCount > 0 && s.LabelMap.size() == s.PixelCount; }

// A block captured last, with the serial of the image it was last found to hold.
struct KnownBlock {
  WeakBlock& Cached;
  std::uint64_t& Serial;
};

// Whether `block` holds the bytes of `image`: certainly when it was captured from the image's
// serial, else as the bytes say.
bool Holds(const Block& block, std::uint64_t blockSerial, const ImageBytes& image) {
  return blockSerial == image.Serial() || SameBytes(block, image.bytes());
}

// The block holding `image`: the one captured last (of either cache) when it holds the same
// bytes, else a new one. A rotation's untransformed copy is the image captured before it.
SharedBytes ShareBytes(const ImageBytes& image, KnownBlock cache, KnownBlock other) {
  for (const KnownBlock* known : {&cache, &other})
    if (SharedBytes block = known->Cached.lock(); block && Holds(*block, known->Serial, image)) {
      cache.Cached = block;
      cache.Serial = image.Serial();
      return block;
    }
  SharedBytes made = std::make_shared<const Block>(image.bytes());
  cache.Cached = made;
  cache.Serial = image.Serial();
  return made;
}

// A segmentation keeps its serial until it is traced again, so the code made for that serial
// serves every capture until then.
SharedBytes ShareLabels(EditHistory& h, const Segmenter& s) {
  // Alive until this capture has shared it or found it stale.
  const SharedBytes kept = std::move(h.KeptLabels);
  if (h.LastLabelsSerial == s.SegmentationSerial)
    if (SharedBytes known = h.LastLabels.lock()) return known;
  SharedBytes made = std::make_shared<const Block>(EncodeRuns(s.LabelMap, WorkerThreads()));
  h.LastLabels = made;
  h.LastLabelsSerial = s.SegmentationSerial;
  return made;
}

DocumentState Capture(CTilvaxDoc& doc) {
  Segmenter& s = doc.Seg;
  EditHistory& h = doc.History;
  // A drag step may have left the labels for later; the state is what they describe.
  EnsureLabels(s);
  DocumentState d;
  const KnownBlock image{h.LastImage, h.LastImageSerial};
  const KnownBlock untransformed{h.LastUntransformed, h.LastUntransformedSerial};
  d.Image.Pixels = ShareBytes(s.PackedImage, image, untransformed);
  d.Image.PixelsSerial = s.PackedImage.Serial();
  d.Image.Width = s.Width;
  d.Image.Height = s.Height;
  if (!s.UntransformedImage.empty()) {
    d.Image.Untransformed = ShareBytes(s.UntransformedImage, untransformed, image);
    d.Image.UntransformedSerial = s.UntransformedImage.Serial();
    d.Image.UntransformedWidth = s.UntransformedWidth;
    d.Image.UntransformedHeight = s.UntransformedHeight;
  }
  SegmentationState& seg = d.Segmentation;
  if (HasSegmentation(s)) {
    seg.Labels = ShareLabels(h, s);
    seg.SegmentCount = s.SegmentCount;
    seg.Method = s.Analysed.Method;
    seg.FromLabels = s.Analysed.FromLabels;
    seg.Fraction = s.Analysed.Fraction;
    seg.SelectedBits = PackFlags(s.Selected);
  }
  // Kept without segments too: the Inspect panel shows the counts whatever they are.
  seg.SelectedCount = s.SelectedCount;
  seg.SelectedArea = s.SelectedArea;
  seg.CurrentSegment = s.CurrentSegment;
  d.UnitLength = s.UnitLength;
  d.UnitName = s.UnitName;
  d.FeatureShown = s.FeatureShown;
  d.Criteria = AppSettings().SelectCriteria;
  return d;
}

bool SameCriteria(const std::array<SelectCriterion, CriterionCount>& a,
                  const std::array<SelectCriterion, CriterionCount>& b) {
  for (std::size_t c = 0; c < a.size(); ++c)
    if (a[c].Enabled != b[c].Enabled || a[c].Over != b[c].Over || a[c].Threshold != b[c].Threshold) return false;
  return true;
}

bool SameImage(const Segmenter& s, const ImageState& image) {
  if (!image.Pixels || image.Width != s.Width || image.Height != s.Height ||
      !Holds(*image.Pixels, image.PixelsSerial, s.PackedImage))
    return false;
  if (!image.Untransformed) return s.UntransformedImage.empty();
  return image.UntransformedWidth == s.UntransformedWidth && image.UntransformedHeight == s.UntransformedHeight &&
         Holds(*image.Untransformed, image.UntransformedSerial, s.UntransformedImage);
}

bool SameSegmentation(const EditHistory& h, const Segmenter& s, const SegmentationState& seg) {
  if (!HasSegmentation(s)) return !seg.Labels;
  if (!seg.Labels || seg.SegmentCount != s.SegmentCount) return false;
  const bool sameCode = s.SegmentationSerial == h.LastLabelsSerial && h.LastLabels.lock() == seg.Labels;
  if (!sameCode && !RunsEqual(*seg.Labels, s.LabelMap, WorkerThreads())) return false;
  return seg.SelectedBits == PackFlags(s.Selected);
}

// What a step changed for the user to see; the current segment alone moves with every click
// and makes no step.
bool Unchanged(CTilvaxDoc& doc, const DocumentState& before) {
  Segmenter& s = doc.Seg;
  EnsureLabels(s);
  return SameImage(s, before.Image) && SameSegmentation(doc.History, s, before.Segmentation) &&
         before.UnitLength == s.UnitLength && before.UnitName == s.UnitName && before.FeatureShown == s.FeatureShown &&
         SameCriteria(before.Criteria, AppSettings().SelectCriteria);
}

// The image of the state, when the document shows another one; true when it was put back.
bool RestoreImage(CTilvaxDoc& doc, const ImageState& image, const AnalysisOptions& options) {
  Segmenter& s = doc.Seg;
  if (!image.Pixels || doc.BitmapBlock.empty() || SameImage(s, image)) return false;
  const bool sizeChanged = image.Width != s.Width || image.Height != s.Height;
  if (sizeChanged) ResizeDocumentImage(doc, image.Width, image.Height);
  s.PackedImage = *image.Pixels;
  // As after a transform: arrays sized for another image go, the label map in any case.
  if (sizeChanged)
    ReleaseArrays(s);
  else
    s.LabelMap.clear();
  s.UntransformedImage = image.Untransformed ? *image.Untransformed : Block{};
  s.UntransformedWidth = image.UntransformedWidth;
  s.UntransformedHeight = image.UntransformedHeight;
  PrepareImage(s, options);
  FillDisplayFromImage(s);
  return true;
}

// The label map of the state analysed again as it was analysed then, with the selection and
// the current segment it had.
void RestoreSegmentation(CTilvaxDoc& doc, const SegmentationState& seg, bool imageRestored) {
  Segmenter& s = doc.Seg;
  std::optional<std::vector<std::uint32_t>> labels;
  if (seg.Labels) labels = DecodeRuns(*seg.Labels, s.PixelCount);
  if (!labels) {
    // The image without segments, as before its first segmentation or after a transform.
    if (!imageRestored) {
      ResetForRetrace(s);
      s.LabelMap.clear();
      StampNewSegmentation(s);
      FillDisplayFromImage(s);
    }
    s.SelectedCount = seg.SelectedCount;
    s.SelectedArea = seg.SelectedArea;
    s.CurrentSegment = seg.CurrentSegment;
    return;
  }
  s.LabelMap = std::move(*labels);
  AnalysisOptions options = CurrentAnalysisOptions();
  options.SegmentMethod = seg.Method;
  options.TraceLabels = seg.FromLabels;
  options.ThresholdFraction = seg.Fraction;
  Analyse(s, options, AnalysisPurpose::Restore);
  // Edge Dif's own segments are traced from the colour differences, whose cracks may end
  // inside a segment; the labels alone would lose those. When the planes have changed since
  // and give other segments, the labels are traced after all: the same segments, without
  // such loose cracks.
  if (seg.Method == MethodEdgeDif && !seg.FromLabels && !RunsEqual(*seg.Labels, s.LabelMap, options.Threads)) {
    s.LabelMap = *DecodeRuns(*seg.Labels, s.PixelCount);
    options.TraceLabels = true;
    Analyse(s, options, AnalysisPurpose::Restore);
  }
  // Tracing a label map numbers its segments as before, in raster order of their first pixels.
  if (s.SegmentCount == seg.SegmentCount) {
    s.Selected = UnpackFlags(seg.SelectedBits, s.SegmentCount);
    s.SelectedCount = seg.SelectedCount;
    s.SelectedArea = seg.SelectedArea;
  }
  s.CurrentSegment = seg.CurrentSegment < s.SegmentCount ? seg.CurrentSegment : 0;
  // The next capture of this segmentation shares the code it came from.
  if (RunsEqual(*seg.Labels, s.LabelMap, options.Threads)) {
    EditHistory& h = doc.History;
    h.LastLabels = seg.Labels;
    h.LastLabelsSerial = s.SegmentationSerial;
  }
}

HistoryOutcome Restore(CTilvaxDoc& doc, const DocumentState& state, EditStep kind) {
  Segmenter& s = doc.Seg;
  EditHistory& h = doc.History;
  h.Restoring = true;
  const std::uint32_t width = s.Width, height = s.Height;
  if (kind == EditStep::Criteria) AppSettings().SelectCriteria = state.Criteria;
  const bool imageRestored = RestoreImage(doc, state.Image, CurrentAnalysisOptions());
  RestoreSegmentation(doc, state.Segmentation, imageRestored);
  s.UnitLength = state.UnitLength;
  s.UnitName = state.UnitName;
  RebuildUnitFactors(s);
  if (!state.FeatureShown.empty()) s.FeatureShown = state.FeatureShown;
  Publish(s, PublishSegments | PublishSelection | PublishCurrentSegment);
  h.Restoring = false;
  return s.Width == width && s.Height == height ? HistoryOutcome::SameSize : HistoryOutcome::NewSize;
}

std::string BudgetText(std::size_t budget) {
  if (budget >= (std::size_t(1) << 20)) return std::to_string(budget >> 20) + " MB";
  if (budget >= 1024) return std::to_string(budget >> 10) + " KB";
  return std::to_string(budget) + " bytes";
}

void KeepWithinBudget(EditHistory& h) {
  const std::size_t budget = AppSettings().UndoBudgetBytes;
  const std::vector<EditStep> dropped = DropOldestBeyond(h, budget);
  if (!dropped.empty()) ShowStatus(DroppedStepsText(dropped, budget));
}

// Takes the newest step of `from`, puts its state back and keeps the state it replaced on `to`.
HistoryOutcome StepAcross(CTilvaxDoc& doc, std::vector<HistoryStep>& from, std::vector<HistoryStep>& to) {
  EndStep(doc.Seg);
  if (from.empty()) return HistoryOutcome::Nothing;
  HistoryStep step = std::move(from.back());
  from.pop_back();
  HistoryStep replaced{step.Kind, Capture(doc)};
  const HistoryOutcome outcome = Restore(doc, step.State, step.Kind);
  to.push_back(std::move(replaced));
  KeepWithinBudget(doc.History);
  return outcome;
}

// After Unchanged: `labels` holds the label map shown, whatever serial it was encoded from.
void KeepCodeOfShownLabels(EditHistory& h, const Segmenter& s, const SharedBytes& labels) {
  if (!labels || !HasSegmentation(s) || labels->size() > s.PixelCount) return;
  h.KeptLabels = labels;
  h.LastLabels = labels;
  h.LastLabelsSerial = s.SegmentationSerial;
}

EditHistory* HistoryOf(Segmenter& s) {
  if (!s.OwnerDocument || s.OwnerDocument->History.Restoring) return nullptr;
  return &s.OwnerDocument->History;
}

}  // namespace

HistoryOutcome UndoStep(CTilvaxDoc& doc) { return StepAcross(doc, doc.History.Undo, doc.History.Redo); }
HistoryOutcome RedoStep(CTilvaxDoc& doc) { return StepAcross(doc, doc.History.Redo, doc.History.Undo); }

bool CanUndo(const CTilvaxDoc* doc) { return doc && !doc->History.Undo.empty(); }
bool CanRedo(const CTilvaxDoc* doc) { return doc && !doc->History.Redo.empty(); }

std::string UndoCommandText(const CTilvaxDoc* doc) {
  return CanUndo(doc) ? std::string("Undo ") + EditStepName(doc->History.Undo.back().Kind) : "Undo";
}

std::string RedoCommandText(const CTilvaxDoc* doc) {
  return CanRedo(doc) ? std::string("Redo ") + EditStepName(doc->History.Redo.back().Kind) : "Redo";
}

void BeginStep(Segmenter& s, EditStep kind) {
  EditHistory* h = HistoryOf(s);
  if (!h || h->Open) return;
  h->Open = HistoryStep{kind, Capture(*s.OwnerDocument)};
}

void EndStep(Segmenter& s) {
  EditHistory* h = HistoryOf(s);
  if (!h || !h->Open) return;
  HistoryStep step = std::move(*h->Open);
  h->Open.reset();
  if (Unchanged(*s.OwnerDocument, step.State)) {
    KeepCodeOfShownLabels(*h, s, step.State.Segmentation.Labels);
    return;
  }
  h->Redo.clear();
  h->Undo.push_back(std::move(step));
  KeepWithinBudget(*h);
}

RecordedStep::RecordedStep(Segmenter* s, EditStep kind) {
  EditHistory* h = s ? HistoryOf(*s) : nullptr;
  if (!h || h->Open) return;
  BeginStep(*s, kind);
  opened_ = s;
}

RecordedStep::~RecordedStep() {
  if (opened_) EndStep(*opened_);
}

void ForgetHistory(CTilvaxDoc& doc) { doc.History = EditHistory{}; }

std::string DroppedStepsText(const std::vector<EditStep>& dropped, std::size_t budget) {
  const std::string limit = ": the undo history keeps at most " + BudgetText(budget);
  if (dropped.size() == 1) return std::string(EditStepName(dropped.front())) + " can no longer be undone" + limit;
  return "The " + std::to_string(dropped.size()) + " oldest steps can no longer be undone" + limit;
}
