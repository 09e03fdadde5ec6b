#include "ui_base/orvex_data.h"

#include "core/orx_error.h"
#include "core/orx_loader.h"
#include "ui_base/orvex_data_p.h"

#include <memory>
#include <string>

namespace orvex_data {
namespace {

// The dialog-wide style sheet, one rule a line, in the order that decides between rules of
// equal weight. @name@ stands for a colour role, a font size (font_<key>) or a size token.
constexpr const char* DARK_STYLE_TEMPLATE = R"qss(QDialog { background-color: @bg_main@; }
QWidget { color: @text@; font-family: "Segoe UI"; font-size: @font_m@; }
QGroupBox { font-weight: bold; border: 1px solid @border@; border-radius: @RADIUS_CARD@; margin-top: 10px; padding-top: 10px; color: @text@; }
QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 5px; }
QPushButton { background-color: @primary@; border: none; border-radius: @RADIUS_CONTROL@; padding: 4px 12px; color: @on_primary@; font-weight: bold; min-height: 20px; }
QPushButton:hover { background-color: @primary_hover@; }
QPushButton:pressed { background-color: @primary_pressed@; }
QPushButton:disabled { background-color: @secondary@; color: @text_disabled@; }
QPushButton:focus { border: 1px solid @border_focus@; }
QPushButton, QToolButton { outline: none; }
QPushButton[class="secondary"] { background-color: @bg_main@; border: 1px solid @border@; color: @text@; font-weight: normal; }
QPushButton[class="secondary"]:hover { background-color: @bg_light@; border-color: @primary_light@; }
QPushButton[class="secondary"]:pressed { background-color: @secondary_pressed@; }
QPushButton[class="secondary"]:checked { background-color: @primary_tint@; border-color: @primary@; color: @on_tint@; }
QPushButton[class="secondary"]:disabled { background-color: @bg_main@; border-color: @bg_light@; color: @text_disabled@; }
QPushButton[orxEscHint="true"], QPushButton[orxEscHint="true"]:disabled { background-color: transparent; border: none; color: @text@; font-weight: normal; }
QPushButton[class="icon_btn"] { background-color: @bg_main@; border: 1px solid @border@; color: @text@; font-weight: normal; padding: 0; text-align: center; min-height: 0; }
QPushButton[class="icon_btn"]:hover { background-color: @bg_light@; border-color: @primary_light@; }
QPushButton[class="icon_btn"]:pressed { background-color: @secondary_pressed@; }
QPushButton[class="icon_btn"]:checked { background-color: @primary_tint@; border-color: @primary@; color: @on_tint@; }
QPushButton[class="destructive"] { background-color: @destructive@; color: @text@; font-weight: normal; }
QPushButton[class="destructive"]:hover { background-color: @destructive_hover@; }
QPushButton[class="destructive"]:pressed { background-color: @destructive_pressed@; }
QLabel { background-color: transparent; color: @text_secondary@; }
QLabel[class="title"] { font-size: @font_xl@; font-weight: bold; color: @text@; padding: 4px 0; }
QLabel[class="header"] { font-size: @font_l@; font-weight: bold; color: @text@; padding: 4px 0; }
QLabel[class="muted"] { color: @text_muted@; font-size: @font_s@; }
QListWidget { background-color: @bg_dark@; border: 1px solid @border@; border-radius: @RADIUS@; color: @text@; }
QListWidget::item { padding: 4px; border-bottom: 1px solid @bg_main@; }
QListWidget::item:selected { background-color: @selection@; }
QLineEdit, QSpinBox, QDoubleSpinBox { padding: 4px; border: 1px solid @border@; border-radius: @RADIUS@; background-color: @bg_light@; color: @text@; }
QLineEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus { border: 1px solid @border_focus@; }
QCheckBox::indicator { width: 16px; height: 16px; border-radius: @RADIUS_MICRO@; border: 1px solid @border@; background: @bg_dark@; }
QCheckBox::indicator:checked { background: @primary@; }
QCheckBox:focus { border: 1px solid @border_focus@; border-radius: @RADIUS_MICRO@; }
QScrollBar:vertical { background: transparent; width: @SB_WIDTH@px; margin: 0; border: none; }
QScrollBar::handle:vertical { background: @secondary@; min-height: 30px; border-radius: @RADIUS_SCROLLBAR@; }
QScrollBar:horizontal { background: transparent; height: @SB_WIDTH@px; margin: 0; border: none; }
QScrollBar::handle:horizontal { background: @secondary@; min-width: 30px; border-radius: @RADIUS_SCROLLBAR@; }
QScrollBar::handle:hover { background: @primary@; }
QScrollBar::handle:pressed { background: @primary_pressed@; }
QScrollBar[orxIdle="true"]::handle, QScrollBar[orxIdle="true"]::handle:hover, QScrollBar[orxIdle="true"]::handle:pressed { background: transparent; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QProgressBar { background-color: @bg_dark@; border: none; border-radius: @RADIUS_PROGRESS@; text-align: center; color: @text@; font-size: @font_s@; }
QProgressBar::chunk { background-color: @primary@; border-radius: @RADIUS_PROGRESS@; }
QSlider::groove:horizontal { height: 4px; background: @bg_dark@; border: 1px solid @border@; border-radius: 2px; }
QSlider::sub-page:horizontal { background: @primary@; border-radius: 2px; }
QSlider::handle:horizontal { background: @text@; border: 2px solid @primary@; width: 8px; margin: -4px 0; border-radius: 5px; }
QSlider::handle:horizontal:hover { background: #ffffff; border-color: @primary_hover@; }
QSlider::handle:horizontal:pressed { background: @primary_light@; border-color: @primary_pressed@; }
QSlider::handle:horizontal:focus { border-color: @primary_light@; }
QSlider::sub-page:horizontal:disabled { background: @secondary@; }
QSlider::handle:horizontal:disabled { background: @bg_light@; border-color: @secondary@; }
QToolTip { background-color: @bg_light@; color: @text@; border: 1px solid @border@; padding: 5px 8px; font-size: @font_s@; border-radius: @RADIUS@; }
QMenu { background-color: @bg_dark@; color: @text@; border: 1px solid @border@; padding: 4px 0; font-size: @font_m@; }
QMenu::item { padding: 6px 28px 6px 12px; }
QMenu::item:selected { background-color: @selection@; }
QMenu::item:disabled { color: @text_disabled@; }
QMenu::item:disabled:selected { background-color: transparent; }
QMenu::separator { height: 1px; background: @border@; margin: 4px 8px; }
)qss";

std::string token_text(std::string_view name) {
  if (name.substr(0, 5) == "font_") return FONTS.at(name.substr(5));
  if (name == "RADIUS") return RADIUS;
  if (name == "RADIUS_CONTROL") return RADIUS_CONTROL;
  if (name == "RADIUS_CARD") return RADIUS_CARD;
  if (name == "RADIUS_MICRO") return RADIUS_MICRO;
  if (name == "RADIUS_SCROLLBAR") return RADIUS_SCROLLBAR;
  if (name == "RADIUS_PROGRESS") return RADIUS_PROGRESS;
  if (name == "SB_WIDTH") return std::to_string(SB_WIDTH);
  return COLORS.at(name);
}

std::string build_dark_style() {
  std::string_view in = DARK_STYLE_TEMPLATE;
  std::string out;
  out.reserve(in.size() + 512);
  for (std::size_t pos = 0;;) {
    std::size_t open = in.find('@', pos);
    if (open == std::string_view::npos) {
      out.append(in.substr(pos));
      return out;
    }
    std::size_t close = in.find('@', open + 1);
    if (close == std::string_view::npos) throw orx::ValueError("unclosed token in the dialog style sheet");
    out.append(in.substr(pos, open - pos));
    out.append(token_text(in.substr(open + 1, close - open - 1)));
    pos = close + 1;
  }
}

detail::State* load_state() {
  auto s = std::make_unique<detail::State>();
  s->DARK_STYLE = QString::fromUtf8(build_dark_style());
  // A pixel length not preceded by a word character, "#", "." or "-": so colours,
  // identifiers and the tail of another number never match. Group 1 is the number.
  s->QSS_PX_ = QRegularExpression(QStringLiteral(R"((?<![\w#.\-])(-?\d+(?:\.\d+)?)px)"),
                                  QRegularExpression::UseUnicodePropertiesOption);
  s->QSS_PX_.optimize();
  return s.release();
}

}  // namespace

namespace detail {
State& st() { return orx::loader::state<State>("orvex_data", &load_state); }
}  // namespace detail

void load() { detail::st(); }

const QString& DARK_STYLE() { return detail::st().DARK_STYLE; }

void set_module_search_path(std::vector<std::string> entries) {
  detail::st().module_search_path = std::move(entries);
}

void set_module_file_for_tests(std::optional<std::string> path) {
  detail::st().module_file_override = std::move(path);
}

}  // namespace orvex_data
