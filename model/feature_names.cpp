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
