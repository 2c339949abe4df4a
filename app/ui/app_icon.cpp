#include "app/ui/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vx::ui {
namespace {

QPixmap draw(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 64.0, size / 64.0);
  // The tile in the accent colour.
  QPainterPath tile;
  tile.addRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
  p.fillPath(tile, QColor(0x2f, 0x80, 0xed));
  // A sheet with a folded corner.
  QPainterPath sheet;
  sheet.moveTo(16, 10);
  sheet.lineTo(40, 10);
  sheet.lineTo(50, 20);
  sheet.lineTo(50, 54);
  sheet.lineTo(16, 54);
  sheet.closeSubpath();
  p.fillPath(sheet, Qt::white);
  QPainterPath fold;
  fold.moveTo(40, 10);
  fold.lineTo(40, 20);
  fold.lineTo(50, 20);
  fold.closeSubpath();
  p.fillPath(fold, QColor(0xc9, 0xdc, 0xf8));
  // A drawn arc and the lines of text taken from it.
  p.setPen(QPen(QColor(0x24, 0x34, 0x47), 2.5, Qt::SolidLine, Qt::RoundCap));
  p.drawArc(QRectF(20, 14, 18, 18), 0, 180 * 16);
  p.drawLine(QPointF(20, 23), QPointF(38, 23));
  p.setPen(QPen(QColor(0x2f, 0x80, 0xed), 3, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 3; ++i) p.drawLine(QPointF(21, 34 + i * 7), QPointF(i == 2 ? 36 : 45, 34 + i * 7));
  return pixmap;
}

}  // namespace

QIcon AppIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(draw(size));
  return icon;
}

}  // namespace vx::ui
