// PostgreSQL LISTEN on one dedicated connection, run by its own thread. A lost connection is
// reconnected with growing pauses; the callback runs after each reconnect as well.
#pragma once

#include <memory>
#include <string>

#include "store/change_watch.hpp"

namespace quandel::store {

std::unique_ptr<ChangeWatch> watchPostgres(const std::string& url, const std::string& topic,
                                           ChangeWatch::Callback onChange);

}  // namespace quandel::store
