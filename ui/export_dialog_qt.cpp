#include "ui/export_dialog_qt.h"

#include <QFileDialog>
#include <QFileInfo>

#include "document/current_document.h"
#include "document/tilvax_doc.h"
#include "operations/segment_exports.h"

namespace {

// Each filter with the ending a name typed without one gets.
struct ExportFilter {
  const char* Filter;
  const char* Suffix;
};
constexpr ExportFilter Filters[] = {
    {"GeoJSON outlines (*.geojson *.json)", "geojson"},
    {"Label image (*.png *.tif *.tiff)", "png"},
    {"Feature table (*.csv)", "csv"},
};

}  // namespace

void RunExportSegmentsDialog(QWidget* parent, CTilvaxDoc* doc) {
  // The export acts on the document of the window it was asked in, and the panels follow it.
  CurrentDocument = doc;
  QFileDialog dialog(parent, QStringLiteral("Export Segments"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  QStringList filters;
  for (const ExportFilter& f : Filters) filters << QString::fromUtf8(f.Filter);
  dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(QString::fromUtf8(Filters[0].Suffix));
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString& chosen) {
    const qsizetype k = filters.indexOf(chosen);
    if (k >= 0) dialog.setDefaultSuffix(QString::fromUtf8(Filters[k].Suffix));
  });
  // Beside the image, under its name.
  const QFileInfo image(QString::fromStdString(DocumentFilePath(doc)));
  if (!image.fileName().isEmpty()) {
    dialog.setDirectory(image.absolutePath());
    dialog.selectFile(image.completeBaseName() + QStringLiteral(".geojson"));
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  ExportCurrentDocument(dialog.selectedFiles().front().toStdString());
}
