#pragma once
// Which tournament service the game uses: the one its settings file names (its "tournament"
// section), or else the reference service started inside the game. The chosen service's client
// settings go to the tournament interface root.

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "EmbeddedService.h"
#include "tournament/client/TolvynSettings.h"

struct TournamentService {
    enum class Kind { Configured, Embedded, None };

    Kind kind = Kind::None;
    /// What the client is given (credentials, scheme, host).
    Tolvyn::Common::TolvynSettings settings;
    std::unique_ptr<EmbeddedService> embedded;
    /// Why there is no service (Kind::None).
    std::string problem;

    /// Chooses (and for the embedded one, starts) the service. Never throws: a service that cannot
    /// start leaves Kind::None with the reason.
    static TournamentService Choose(const Tolvyn::Common::TolvynSettings& configured, bool configuresService,
                                    const std::string& dataDir, const std::string& serviceAssets);

    /// {"service": "embedded"|"configured"|"none", "address": "http://127.0.0.1:PORT", "gameID": ...,
    ///  "database": ... (embedded), "problem": ... (none)} — never the secret.
    nlohmann::ordered_json describe() const;
    /// Stops an embedded service (after the game's engine is gone).
    void Stop();
};
