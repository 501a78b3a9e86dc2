// The HTML/SVG Code panel's window: the generator's options, the current segment's settings
// and the code box. Every slot calls one operation of codegen/code_panel.h and shows what it
// leaves; the window stores nothing itself.
//
// Created by the "Html" command through the panel registry: the constructor opens code output
// (OpenCodePanel) and the registry's Refresh() that follows is the panel's first refresh.
// Closing turns code output off; the registry clears the slot and the window is destroyed.
#pragma once

#include "operations/code_panel.h"
#include "ui/panel_qt.h"

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CCodePanel : public CPanel {
 public:
  explicit CCodePanel(QWidget* owner);
  ~CCodePanel() override;
  // RefreshPanel: the controls, and with few enough selected segments the code box, the
  // clipboard and the highlighted block.
  void Refresh() override;

  QPlainTextEdit* CodeBox() const { return codeBox_; }
  QLineEdit* FileNameEdit() const { return fileName_; }
  QLineEdit* SegmentTextEdit(SegmentTextKind kind) const { return segmentTexts_[int(kind)]; }
  QCheckBox* SvgLinksCheck() const { return svgLinks_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildFileRow(QGridLayout* grid);
  void BuildPathRow(QGridLayout* grid);
  void BuildSegmentSettings(QGridLayout* grid);
  void BuildCodeType(QGridLayout* grid);
  // The generator's own switches: the check box, the code type and what they enable.
  void ShowGeneratorSwitches();
  void Show(const CodePanelRefresh& shown);
  void ShowControls(const CodePanelControls& controls);
  void ShowHighlight(const CodeHighlight& highlight);

  QCheckBox* saveToFile_ = nullptr;
  QLineEdit* fileName_ = nullptr;
  QLabel* pathLabel_ = nullptr;
  QLineEdit* imagePath_ = nullptr;
  QPushButton* stripPath_ = nullptr;
  QPushButton* restorePath_ = nullptr;
  QButtonGroup* areaTypes_ = nullptr;
  QLineEdit* segmentTexts_[3] = {nullptr, nullptr, nullptr};
  QButtonGroup* codeTypes_ = nullptr;
  QCheckBox* svgLinks_ = nullptr;
  QPlainTextEdit* codeBox_ = nullptr;
};
