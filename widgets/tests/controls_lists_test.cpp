// The layer picker (filtering, indentation, the chosen layers) and the hide-list row (marks,
// removal by button and by Delete, tooltip, detail sizing).
#include "widgets/tests/widgets_fixture.h"

#include "core/orx_json.h"
#include "i18n/orvex_i18n.h"
#include "ui_base/tests/density_test_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace W = orvex_widgets;
using orx::Json;

namespace {

class ListsTest : public EnglishFixture {};

QStringList shown_rows(const W::LayerPickerDialog& dlg) {
  QStringList out;
  for (const auto& [name, box] : dlg._checkboxes)
    if (!box->isHidden()) out << name;
  return out;
}

const QStringList LAYERS{QStringLiteral("0"), QStringLiteral("Furniture"), QStringLiteral("Lights_Interior"),
                         QStringLiteral("Plants"), QStringLiteral("Sofa_Furn")};

TEST_F(ListsTest, PickerFiltersAndReturnsTheCheckedLayersInListOrder) {
  W::LayerPickerDialog dlg(LAYERS, {QStringLiteral("Plants"), QStringLiteral("Gone"), QStringLiteral("0")},
                           QStringLiteral("Cam01"));
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Choose layers to hide · Cam01"));
  EXPECT_EQ(dlg.get_hidden_layers(), (QStringList{QStringLiteral("0"), QStringLiteral("Plants")}));

  struct Case {
    QString search;
    QStringList shown;
  };
  const Case cases[] = {
      {QStringLiteral("   "), LAYERS},
      {QStringLiteral("FURN"), {QStringLiteral("Furniture"), QStringLiteral("Sofa_Furn")}},
      {QStringLiteral("terior"), {QStringLiteral("Lights_Interior")}},
      {QStringLiteral(" ant "), {QStringLiteral("Plants")}},
      {QStringLiteral("zzz"), {}},
      {QString(), LAYERS},
  };
  for (const Case& c : cases) {
    dlg.txt_search->setText(c.search);  // typing reaches the filter through textChanged
    EXPECT_EQ(shown_rows(dlg), c.shown) << c.search.toStdString();
  }

  dlg._checkboxes[4].second->setChecked(true);   // Sofa_Furn
  dlg._checkboxes[1].second->setChecked(true);   // Furniture
  dlg.txt_search->setText(QStringLiteral("plants"));
  dlg._checkboxes[3].second->setChecked(false);  // Plants
  EXPECT_EQ(dlg.get_hidden_layers(),
            (QStringList{QStringLiteral("0"), QStringLiteral("Furniture"), QStringLiteral("Sofa_Furn")}));

  QSignalSpy finished(&dlg, &QDialog::finished);
  dlg.btn_ok->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  dlg.btn_cancel->click();
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST_F(ListsTest, PickerEdgeCases) {
  W::LayerPickerDialog empty({}, {});
  EXPECT_TRUE(empty._checkboxes.empty());
  EXPECT_TRUE(empty.get_hidden_layers().isEmpty());
  EXPECT_EQ(empty.windowTitle(), QStringLiteral("Choose layers to hide · "));
  // No parent: comfortable heights.
  EXPECT_EQ(empty.btn_ok->maximumHeight(), orvex_data::CTA_H_COMFORTABLE);
  EXPECT_EQ(empty.btn_cancel->maximumHeight(), orvex_data::CONTROL_H_COMFORTABLE);
  EXPECT_EQ(empty.btn_cancel->property("class").toString(), QStringLiteral("secondary"));
}

TEST_F(ListsTest, PickerIndentsRowsByDepth) {
  W::LayerPickerDialog flat(LAYERS, {});
  EXPECT_TRUE(flat._checkboxes[1].second->styleSheet().contains(QLatin1String("margin-left: 0px;")));
  W::LayerPickerDialog nested(LAYERS, {}, QString(), nullptr, {{QStringLiteral("Furniture"), 2}});
  EXPECT_TRUE(nested._checkboxes[1].second->styleSheet().contains(QLatin1String("margin-left: 32px;")));
  EXPECT_TRUE(nested._checkboxes[2].second->styleSheet().contains(QLatin1String("margin-left: 0px;")));
  scale(2.0);
  W::LayerPickerDialog big(LAYERS, {}, QString(), nullptr, {{QStringLiteral("Furniture"), 2}});
  EXPECT_TRUE(big._checkboxes[1].second->styleSheet().contains(QLatin1String("margin-left: 64px;")));
}

TEST_F(ListsTest, PickerTakesTheParentsDensity) {
  DensityTestDialog parent;
  parent._density_profile = "compact";
  W::LayerPickerDialog dlg(LAYERS, {}, QString(), &parent);
  EXPECT_EQ(dlg.btn_ok->maximumHeight(), orvex_data::CTA_H_COMPACT);
  EXPECT_EQ(dlg.btn_cancel->maximumHeight(), orvex_data::CONTROL_H_COMPACT);
}

// ---- Hide item row ----

class HideRowTest : public ScaleFixture {};

TEST_F(HideRowTest, KindIndexAndMark) {
  struct Case {
    Json item;
    QString kind;
    int index;
    QString mark;
  };
  const std::vector<Case> cases = {
      {Json{{"kind", "layer"}, {"index", 3}, {"name", "L"}, {"missing", true}}, "layer", 3, "missing"},
      {Json{{"kind", "node"}, {"index", 1}, {"light", true}}, "node", 1, "light"},
      {Json{{"kind", "node"}, {"light", true}, {"missing", true}}, "node", 0, "missing"},
      {Json{{"kind", "layer"}}, "layer", 0, "layer"},
      {Json{{"kind", "helper"}}, "helper", 0, "helper"},
      {Json::object(), "node", 0, "node"},
  };
  for (const Case& c : cases) {
    W::HideItemRow row(c.item, QString(), QStringLiteral("Remove"));
    EXPECT_EQ(row.kind, c.kind);
    EXPECT_EQ(row.index, c.index);
    EXPECT_EQ(row.mark_key, c.mark);
  }
  W::HideItemRow missing(Json{{"kind", "layer"}, {"name", "Old"}, {"missing", true}}, QString(), QString());
  EXPECT_TRUE(missing.lbl_name->styleSheet().contains(QLatin1String("#ffb74d")));
  W::HideItemRow light(Json{{"kind", "node"}, {"name", "Lamp"}, {"light", true}}, QString(), QString());
  EXPECT_TRUE(light.lbl_name->styleSheet().contains(QLatin1String("#e0e0e0")));
}

TEST_F(HideRowTest, RemovedByButtonAndByDeleteOrBackspace) {
  W::HideItemRow row(Json{{"kind", "layer"}, {"index", 7}, {"name", "Plants"}, {"missing", true}},
                     QStringLiteral("layer"), QStringLiteral("Stop hiding"));
  QSignalSpy removed(&row, &W::HideItemRow::removeRequested);
  row.btn_remove->click();
  ASSERT_EQ(removed.count(), 1);
  EXPECT_EQ(removed[0][0].toString(), QStringLiteral("layer"));  // the kind, never the mark key
  EXPECT_EQ(removed[0][1].toInt(), 7);
  EXPECT_EQ(row.btn_remove->toolTip(), QStringLiteral("Stop hiding"));
  EXPECT_EQ(row.btn_remove->accessibleName(), QStringLiteral("Stop hiding"));

  removed.clear();
  for (auto [key, mods] : std::vector<std::pair<int, Qt::KeyboardModifiers>>{
           {Qt::Key_Delete, Qt::NoModifier}, {Qt::Key_Backspace, Qt::NoModifier},
           {Qt::Key_Delete, Qt::ShiftModifier}, {Qt::Key_Backspace, Qt::ControlModifier}}) {
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(row.btn_remove.data(), &e);
  }
  EXPECT_EQ(removed.count(), 4);
  removed.clear();
  QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
  QCoreApplication::sendEvent(row.btn_remove.data(), &other);
  QKeyEvent on_row(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QCoreApplication::sendEvent(&row, &on_row);  // not the button: the row takes no key
  EXPECT_EQ(removed.count(), 0);
}

TEST_F(HideRowTest, ReturnOnTheRemoveButtonInADialogRemovesNothing) {
  QDialog dialog;  // the rows live in the main dialog
  auto* row = new W::HideItemRow(Json{{"kind", "layer"}, {"index", 2}, {"name", "Plants"}}, QString(),
                                 QStringLiteral("Stop hiding"), QString(), &dialog);
  QSignalSpy removed(row, &W::HideItemRow::removeRequested);
  for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(row->btn_remove.data(), &e);
  }
  EXPECT_EQ(removed.count(), 0);
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QCoreApplication::sendEvent(row->btn_remove.data(), &del);
  EXPECT_EQ(removed.count(), 1);
}

TEST_F(HideRowTest, TooltipLines) {
  const Json item{{"name", "N"}};
  EXPECT_EQ(W::HideItemRow(item, "D", "", "A").toolTip(), QStringLiteral("N\nD\nA"));
  EXPECT_EQ(W::HideItemRow(item, "", "", "").toolTip(), QStringLiteral("N"));
  EXPECT_EQ(W::HideItemRow(item, "", "", "A").toolTip(), QStringLiteral("N\nA"));
}

TEST_F(HideRowTest, DetailKeepsItsShareAndNeverGrowsBeyondItsText) {
  auto cap_for = [](const QString& name, const QString& detail, int row_width) {
    auto row = std::make_unique<W::HideItemRow>(Json{{"name", name.toStdString()}}, detail, QString());
    row->resize(row_width, 30);
    row->_cap_detail(true);
    return std::make_pair(std::move(row), row_width);
  };
  // avail = width - 4 - 2 - 14 - 20 - 3*6 = width - 58.
  {
    auto [row, w] = cap_for(QString(300, QLatin1Char('N')), QString(80, QLatin1Char('D')), 358);
    EXPECT_EQ(row->lbl_detail->maximumWidth(), static_cast<int>(300 * 0.45));  // a long name keeps 45 %
  }
  {
    auto [row, w] = cap_for(QStringLiteral("Sofa"), QStringLiteral("layer"), 358);
    const int want = row->lbl_detail->fontMetrics().horizontalAdvance(QStringLiteral("layer")) + 4;
    EXPECT_EQ(row->lbl_detail->maximumWidth(), std::max(want, 40));  // no wider than its text
  }
  {
    auto [row, w] = cap_for(QStringLiteral("Sofa"), QString(), 358);
    EXPECT_EQ(row->lbl_detail->maximumWidth(), 40);  // an empty detail still takes its minimum
  }
  {
    auto [row, w] = cap_for(QStringLiteral("Sofa"), QStringLiteral("layer"), 20);
    EXPECT_EQ(row->lbl_detail->maximumWidth(), 40);  // negative room
  }
}

}  // namespace
