// The command identifiers of the menus and accelerators. A command travels from the active
// document window's view to its document, its child frame, the application and finally the
// main window; the first that handles it acts.
#pragma once

enum CommandId : int {
  CmdNew = 57600, CmdOpen = 57601, CmdClose = 57602, CmdSave = 57603, CmdSaveAs = 57604,
  CmdRecentFile1 = 57616,  // ... CmdRecentFile1 + RecentFileCount - 1
  CmdCut = 57635, CmdCopy = 57634, CmdPaste = 57637, CmdUndo = 57643, CmdRedo = 57644,
  CmdNewWindow = 57648, CmdArrangeIcons = 57649, CmdCascade = 57650,
  CmdTileHorizontal = 57651, CmdTileVertical = 57652,
  CmdAbout = 57664, CmdExit = 57665, CmdNextPane = 57680, CmdPreviousPane = 57681,
  CmdToolbar = 59392, CmdStatusBar = 59393,
  CmdSegment = 32772, CmdSelect = 32775, CmdConnect = 32777, CmdMouse = 32779,
  CmdInspect = 32780, CmdDistance = 32781, CmdUnit = 32782, CmdAquire = 32783,
  CmdAquireRepeat = 32784, CmdHtml = 32787, CmdReload = 32788, CmdPerspective = 32789,
  CmdDisplay = 32794, CmdExportView = 32795,
  CmdArrangePanels = 32800,  // Window > Arrange Panels: every open panel back to a free place
  CmdExportSegments = 32810,  // File > Export Segments...: outlines and features for other programs
};

inline constexpr int RecentFileCount = 4;
