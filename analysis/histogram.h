// Counting one value per segment into bins, for the Select panel's picture of a criterion.
//
// Edges[0 .. n] increase; bin k holds the values v with Edges[k] <= v < Edges[k+1], the last
// bin its upper edge as well. Values that are not finite (the shape fits a small segment
// lacks) are not in any bin; NotCounted says how many there were. Whole numbers spanning no
// more numbers than bins asked for get a bin each, [v, v + 1); other values split
// [smallest, largest] into equal bins; a single distinct value gets [v - 0.5, v + 0.5).
// Without a finite value there are no bins and no edges.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct Histogram {
  std::vector<double> Edges;          // [Counts.size() + 1]
  std::vector<std::uint32_t> Counts;  // one per bin
  std::uint32_t NotCounted = 0;
  bool WholeNumbers = false;          // one bin per whole number
};

Histogram CountIntoBins(std::span<const float> values, std::size_t binCount);
// The bin holding v; values beyond the ends belong to the first or last bin.
std::size_t BinOf(const Histogram& h, double v);
// Where v lies along the axis from Edges.front() (0) to Edges.back() (1), limited to [0, 1].
double AxisFraction(const Histogram& h, double v);
// The bin under the point at fraction f (0 .. 1) of the axis.
std::size_t BinAtFraction(const Histogram& h, double f);
// Bin k's bar as a fraction of the tallest, on a log scale, so that a bin of one segment
// still shows beside one of thousands: log(1 + count) / log(1 + largest count).
double LogBarHeight(const Histogram& h, std::size_t k);
