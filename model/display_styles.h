// The style codes of the display: how the pixels inside a segment and its contour are painted.
// The numbers are those the Display Options buttons store in the four style settings.
//
//   inside, selected     0 Original, 1 Stratify, 2 Reddish,   3 Label
//   inside, rejected     0 Original, 1 Stratify, 2 Grey Sc.,  3 Grey
//   contour              1 white, 2 black, 3 red, 4 blue, 5 green; any other code paints nothing
#pragma once

// Codes 2 and 3 read differently for the two groups: the same code paints a selected segment
// reddish or in its label colour and a rejected one in grey scale or flat grey. Both groups'
// names are given, so each place can say which group it means.
enum class InsideStyle : int {
  Original = 0,
  Stratify = 1,   // flat in the segment's mean colour
  Reddish = 2,    // selected: grey level in the red channel
  Label = 3,      // selected: flat in the segment's label colour
  GreyScale = 2,  // rejected: grey level in all three channels
  Grey = 3,       // rejected: flat mid grey
};

// NoContour and None both paint nothing. None is what the None buttons store; NoContour is never
// stored by a button, so with it no contour button shows checked, and a drag paints it in place
// of White.
enum class ContourStyle : int {
  NoContour = 0, White = 1, Black = 2, Red = 3, Blue = 4, Green = 5, None = 6
};
