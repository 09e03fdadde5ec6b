#include "bench/support/list_dialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>

namespace orx_bench {

ListDialog::ListDialog() {
  auto* lay = new QVBoxLayout(this);
  auto* search = new QLineEdit;
  lay->addWidget(search);
  auto* area = new QScrollArea;
  area->setWidgetResizable(true);
  auto* content = new QWidget;
  area->setWidget(content);
  lay->addWidget(area, 1);
  auto* status = new QLabel;
  lay->addWidget(status);
  auto* bar = new QProgressBar;
  bar->hide();
  lay->addWidget(bar);
  ui["txt_camera_search"] = search;
  ui["scroll_area"] = area;
  ui["scroll_content"] = content;
  ui["status_lbl"] = status;
  ui["progress_bar"] = bar;
  resize(360, 800);
}

void ListDialog::clear_layout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
}

bool ListDialog::_on_camera_card_clicked(const orx::Json& cam, bool) {
  _selected_cam_handle = orvex_host::handle_of(cam);
  return true;
}

void bare_list(int rows, const QPixmap* thumb) {
  QDialog dialog;
  auto* lay = new QVBoxLayout(&dialog);
  auto* area = new QScrollArea;
  area->setWidgetResizable(true);
  auto* content = new QWidget;
  area->setWidget(content);
  lay->addWidget(area);
  dialog.resize(360, 800);
  dialog.show();
  auto* list = new QVBoxLayout(content);
  content->setUpdatesEnabled(false);
  for (int i = 0; i < rows; ++i) {
    auto* frame = new QFrame;
    auto* row = new QHBoxLayout(frame);
    auto* picture = new QLabel;
    if (thumb) picture->setPixmap(*thumb);
    row->addWidget(picture);
    auto* text = new QVBoxLayout;
    text->addWidget(new QLabel(QStringLiteral("Camera %1").arg(i)));
    text->addWidget(new QLabel(QStringLiteral("Physical · 16:9")));
    row->addLayout(text, 1);
    row->addWidget(new QCheckBox);
    row->addWidget(new QPushButton(QStringLiteral("…")));
    list->addWidget(frame);
  }
  content->setUpdatesEnabled(true);
  list->addStretch();
  QApplication::processEvents();
}

}  // namespace orx_bench
