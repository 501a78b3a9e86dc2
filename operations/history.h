// Undo and Redo of what the user did to a document (the state kept is document/edit_history.h).
//
// The entry points of the window's commands record their steps: a step captures the document
// as it stands before it, and on its end is kept only when something the user sees changed.
// A new step drops what could be redone. Undo captures the document as it stands, puts the
// step's state back and keeps the captured one for Redo; Redo does the same the other way.
// Putting a state back re-analyses its label map (so features, topology and display follow),
// then sets the selection, the current segment, the shown features and the unit as they were,
// and publishes once. Beyond AppSettings().UndoBudgetBytes the oldest steps go, and the status
// bar says which can no longer be undone. tilvax-cli records nothing.
#pragma once

#include <string>
#include <vector>

#include "document/edit_history.h"

class CTilvaxDoc;
struct Segmenter;

// What putting a state back did to the image, so the view knows how to follow.
enum class HistoryOutcome {
  Nothing,   // there was no step
  SameSize,  // the view keeps its zoom
  NewSize    // the image has another size: the view starts again, as after Paste
};

HistoryOutcome UndoStep(CTilvaxDoc& doc);
HistoryOutcome RedoStep(CTilvaxDoc& doc);
// The Edit menu's texts: "Undo Merge", or "Undo" with nothing to undo; "Redo ..." alike.
std::string UndoCommandText(const CTilvaxDoc* doc);
std::string RedoCommandText(const CTilvaxDoc* doc);
bool CanUndo(const CTilvaxDoc* doc);
bool CanRedo(const CTilvaxDoc* doc);

// A step from a press to a release (a drag): Begin captures the state unless a step is open
// already; End keeps the open step if anything changed. Nothing for a Segmenter without a
// document, or while the history is putting a state back.
void BeginStep(Segmenter& s, EditStep kind);
void EndStep(Segmenter& s);
// A step for as long as the object lives; inside an open step it does nothing, so an entry
// point that calls another records one step.
class RecordedStep {
 public:
  RecordedStep(Segmenter* s, EditStep kind);
  ~RecordedStep();
  RecordedStep(const RecordedStep&) = delete;
  RecordedStep& operator=(const RecordedStep&) = delete;

 private:
  Segmenter* opened_ = nullptr;
};

// Every step goes: a document that starts afresh (a file opened into it).
void ForgetHistory(CTilvaxDoc& doc);

// The status line when steps were dropped for the budget.
std::string DroppedStepsText(const std::vector<EditStep>& dropped, std::size_t budget);
