// The fixed 34-float feature record of one segment, in pixel units. Feature k of segment s
// is Features[s][k]; the index order is also the order of every list and file that carries
// features. Calibrated units are applied only where values are shown or written.
#pragma once

#include <array>

inline constexpr int FeatureCount = 34;
using SegmentFeatures = std::array<float, FeatureCount>;

// Feature index names used where code picks a feature by meaning.
enum FeatureIndex : int {
  FeatureArea = 0, FeatureRowMean = 1, FeatureColumnMean = 2, FeatureRowVariance = 3,
  FeatureColumnVariance = 4, FeatureCovariance = 5, FeatureBlueMean = 6, FeatureGreenMean = 7,
  FeatureRedMean = 8, FeatureBlueVariance = 9, FeatureGreenVariance = 10, FeatureRedVariance = 11,
  FeatureTotalVariance = 12, FeatureBlueSquares = 13, FeatureGreenSquares = 14,
  FeatureRedSquares = 15, FeatureWidth = 16, FeatureLength = 17, FeatureAspect = 18,
  FeatureRadius = 19, FeaturePerimeter = 20, FeatureAngle = 21, FeatureKCirc = 22,
  FeatureKRect = 23, FeatureCircularity = 24, FeatureEllipticity = 25, FeatureSquareness = 26,
  FeatureRectangularity = 27, FeatureHoles = 28, FeatureDepth = 29, FeatureMomentXXX = 30,
  FeatureMomentXXY = 31, FeatureMomentXYY = 32, FeatureMomentYYY = 33
};

// The 34 labels, each exactly 18 characters with its trailing blanks, in feature order.
// Every list or file that names features takes its texts from here.
extern const char* const FeatureNames[FeatureCount];
// The same 34 features under snake_case names, for files that other programs read (CSV
// headers, GeoJSON properties): ASCII lower case, digits and '_', each unique, saying what the
// value is ("squared_radius" for the label "Radius", which holds n / pi). Rows and columns
// are the picture's: "row" is the label's "X" axis, "column" its "Y" axis.
extern const char* const FeatureKeys[FeatureCount];
