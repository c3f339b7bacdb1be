#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <limits>

class MainWindow;
class QWidget;

// Moves world files between the local disk and the server for the main
// window: import sends a chosen file's bytes, export writes the bytes the
// server returns. Remembers the folders last used and opens the file
// dialogs through a replaceable seam.
class WorldFiles
{
public:
  //! Shows a file dialog: parent, caption, start folder or proposed name,
  //! filter; returns the chosen name, empty when cancelled.
  using FileDialog = std::function<QString(QWidget* parent, const QString& caption, const QString& path, const QString& filter)>;

  //! Largest file an import can carry: the message's data size and the byte
  //! string's length are both u32, and the length takes 4 bytes of the data.
  static constexpr qint64 maxImportSize = std::numeric_limits<uint32_t>::max() - sizeof(uint32_t);

  WorldFiles() = delete;

  //! Replaces QFileDialog::getOpenFileName and getSaveFileName; an empty
  //! function puts the standard one back.
  static void setOpenFileDialog(FileDialog dialog);
  static void setSaveFileDialog(FileDialog dialog);

  //! Asks for a world file and sends it to the server of the main window.
  static void importWorld(MainWindow& mainWindow);
  //! Asks for a target file and has the server's current world written to it.
  static void exportWorld(MainWindow& mainWindow);

  //! "Morvikelund world (*.vyr)", translated.
  static QString filter();
  //! The remembered folders, the home folder when none is stored.
  static QString importFolder();
  static QString exportFolder();
  //! folder/<name> yyyy-MM-dd.vyr, the name made safe for a file name.
  static QString proposedExportFileName(const QString& folder, const QString& worldName, const QDateTime& now);
  //! The text with every "/", "\" and NUL, and every run of dots longer
  //! than one, replaced by "_": it can name a file, never a path.
  static QString safeFileName(const QString& text);
  //! The name with ".vyr" appended unless it ends with exactly that.
  static QString withSuffix(const QString& fileName);
};
