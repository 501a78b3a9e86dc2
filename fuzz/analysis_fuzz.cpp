// The whole analysis on a tiny image: the first bytes choose the size (at most 24 x 24), the
// method and its settings, the selection and the code options; the rest are the pixels
// (repeated when short). Then segmenting, features, topology, selection and both kinds of
// code, as a panel user would run them.
#include <algorithm>

#include "codegen/code_generator.h"
#include "document/tilvax_doc.h"
#include "fuzz/fuzz_support.h"
#include "operations/code_output.h"
#include "operations/code_panel_state.h"
#include "operations/image_setup.h"
#include "operations/pipeline.h"
#include "operations/session.h"
#include "segment/channels.h"
#include "operations/code_panel_state.h"
#include "tests/image_kit.h"

namespace {

// Reads past the end give 0 instead of failing, so an input shorter than the settings still runs,
// with zeros for the rest.
struct ByteReader {
  const std::uint8_t* Data;
  std::size_t Size, At = 0;
  std::uint8_t Next() { return At < Size ? Data[At++] : 0; }
};

std::vector<std::uint8_t> TinyBlock(ByteReader& in, std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> block = BitmapInfoHeader(width, height);
  const std::size_t stride = BmpRowStride(width);
  const std::size_t pixelsStart = in.At;
  for (std::size_t k = 0; k < stride * height; ++k) {
    // No pixel bytes are left, and the remainder below would divide by zero. A fixed pattern fills
    // the block instead, wrapping at 256: byte 7 is 259 - 256 = 3.
    if (in.Size == pixelsStart) {
      block.push_back(std::uint8_t(k * 37));
      continue;
    }
    block.push_back(in.Data[pixelsStart + k % (in.Size - pixelsStart)]);
  }
  return block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in{data, size};
  const std::uint32_t width = 1 + in.Next() % 24, height = 1 + in.Next() % 24;
  // Declarators are evaluated left to right, so each setting keeps its place in the input. With
  // width and height they take ten bytes; the pixels start at the eleventh. A new setting added
  // here shifts the meaning of saved inputs.
  const std::uint8_t method = in.Next(), then = in.Next(), options = in.Next(), fraction = in.Next(), blur = in.Next(),
                     passes = in.Next(), criteria = in.Next(), code = in.Next();
  InstallFuzzShell();
  Settings& set = AppSettings();
  set.SegmentMethod = method % 6;
  set.DistanceMeasure = options % 3;
  // The two choices are base-3 digits of one byte: options 5 gives distance measure 2 and
  // threshold type 1.
  set.ThresholdType = (options / 3) % 3;
  set.PixelsMode = (options & 0x80) != 0;
  set.ThresholdFraction = float(fraction) / 255.0f;
  // Sigma runs from 0 to 7.875 in steps of an eighth.
  set.BlurSigma = float(blur % 64) / 8.0f;
  set.WatershedPasses = std::uint8_t(passes % 4);
  for (std::size_t c = 0; c < set.SelectCriteria.size(); ++c) {
    // One bit for each of the first eight criteria; later ones stay off, as the byte has no bits
    // for them.
    set.SelectCriteria[c].Enabled = (criteria >> (c % 8) & 1) != 0 && c < 8;
    set.SelectCriteria[c].Over = (code >> (c % 8) & 1) != 0;
  }
  {
    CTilvaxDoc doc;
    // An empty result means the block was accepted; a refused one skips the analysis.
    if (!doc.TakeBitmapBlock(TinyBlock(in, width, height))) {
      AttachImage(doc.Seg, CurrentAnalysisOptions());
      BuildChannels(doc.Seg, CurrentAnalysisOptions());
      SegmentCurrentDocument();
      // An odd byte segments a second time on top of the first result, which is what regrouping
      // methods start from. The remaining bits pick the method: 7 gives 3.
      if (then & 1) {
        set.SegmentMethod = (then >> 1) % 6;
        BuildChannels(doc.Seg, CurrentAnalysisOptions());
        SegmentCurrentDocument();
      }
      CodeGenerator& g = TheCodeGenerator();
      for (const int svg : {0, 1}) {
        g.SvgMode = std::uint8_t(svg);
        g.SaveToFile = 0;
        // The assignments below keep each table's present size, so the tables must match the
        // segments before they are filled.
        SyncCodeSegments(g);
        g.AreaType.assign(g.AreaType.size(), std::int32_t(code & 3));
        g.PolyReduction.assign(g.PolyReduction.size(), unsigned(code >> 4) % (MaxPolyReduction + 1));
        GenerateCode();
      }
    }
  }
  // The document's scope has closed by now, so its destructor still ran with the fuzz hooks in
  // place.
  InstallShell(ShellHooks{});
  ResetCodeGenerator();
  return 0;
}
