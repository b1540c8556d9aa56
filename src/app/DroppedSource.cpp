/*
 * Accepts a drop only when it is exactly one local path that is no folder, and otherwise returns
 * the reason with an empty path.
 */
#include "app/DroppedSource.h"

#include <QFileInfo>
#include <QList>
#include <QMimeData>
#include <QUrl>

namespace mbgen::app {

DroppedSource SourceFromDrop(const QMimeData& data) {
  const QList<QUrl> urls = data.urls();
  if (urls.isEmpty())
    return {{}, QStringLiteral("Drop a source file: what was dropped is no file.")};
  if (urls.size() != 1) {
    return {{},
            QStringLiteral("Drop one source file at a time: %1 were dropped.").arg(urls.size())};
  }
  if (!urls[0].isLocalFile()) {
    return {{},
            QStringLiteral("Only a file on this computer can be opened: %1")
                .arg(urls[0].toDisplayString())};
  }
  const QString path = urls[0].toLocalFile();
  // isDir() is false for a path that does not exist, so such a path is returned too.
  if (QFileInfo(path).isDir()) {
    return {{}, QStringLiteral("%1 is a folder: drop a source file.").arg(path)};
  }
  return {path, {}};
}

}  // namespace mbgen::app
