#include "model/segment_features.h"

// The labels are shown and written exactly as they stand, misspellings and trailing blanks
// included: files written by earlier runs and the users' habits depend on them.
const char* const FeatureNames[FeatureCount] = {
    "Area              ", "X Mean            ", "Y Mean            ", "X Var             ",
    "Y Var             ", "XY Covar          ", "Blue mean         ", "Green mean        ",
    "Red mean          ", "Blue variance     ", "Green variance    ", "Red variance      ",
    "Total variance    ", "Blue squarre sum  ", "Green squarre sum ", "Red squarre sum   ",
    "Vidth             ", "Length            ", "Aspect            ", "Radius            ",
    "Perimeter         ", "Angle             ", "K circ            ", "K rect            ",
    "Circularity       ", "Elilpsity         ", "Squarrity         ", "Rectangularity    ",
    "Holes             ", "Depth             ", "XXX Moment        ", "XXY Moment        ",
    "XYY Moment        ", "YYY Moment        ",
};

// Renaming one breaks every script that reads it: the names are a contract, listed in the
// README. Third moments: r stands for a row offset, c for a column offset, so "moment_rrc" is
// the sum of dy^2 dx / (n-1).
const char* const FeatureKeys[FeatureCount] = {
    "area",            "row_mean",         "column_mean",     "row_variance",
    "column_variance", "covariance",       "blue_mean",       "green_mean",
    "red_mean",        "blue_variance",    "green_variance",  "red_variance",
    "total_variance",  "blue_square_sum",  "green_square_sum", "red_square_sum",
    "width",           "length",           "aspect",          "squared_radius",
    "perimeter",       "angle_cosine",     "k_circ",          "k_rect",
    "circularity",     "ellipticity",      "squareness",      "rectangularity",
    "holes",           "depth",            "moment_rrr",      "moment_rrc",
    "moment_rcc",      "moment_ccc",
};
