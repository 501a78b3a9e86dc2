/*
 * Keeps both lists as function-local statics, built on first use; a reset assigns fresh empty
 * values.
 */
#include "model/example_groups.h"

ExampleGroupTable& ExampleGroups() {
  static ExampleGroupTable table;
  return table;
}

ColourGroupList& ColourGroups() {
  static ColourGroupList list;
  return list;
}

void ResetGroups() {
  ExampleGroups() = ExampleGroupTable{};
  ColourGroups() = ColourGroupList{};
}
