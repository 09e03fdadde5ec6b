// What the batch controller's files share: the services in effect, translated texts with
// named fields, and the readers of a run's result record.
#pragma once

#include "dialog/orvex_controllers.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <initializer_list>
#include <string>
#include <utility>

namespace orvex_controllers::batch_detail {

// The test overrides over the core facade's services.
BatchServices services();
// The translated text of `key` with its "{name}" fields filled.
QString tx(const char* key, std::initializer_list<std::pair<const char*, QString>> fields);
QString num(long long n);
// A count of the result record as a whole number; `fallback` when missing. orx::ValueError
// for a value that is no whole number (NaN, infinities, texts).
long long count_of(const Json& summary, const char* key, long long fallback);
// The length of a list field; 0 when missing or not a list.
std::size_t list_size(const Json& summary, const char* key);
// The Qt object that stands for the dialog.
QObject* context(View& host);
void log_error(const std::string& what, const std::exception& e);

}  // namespace orvex_controllers::batch_detail
