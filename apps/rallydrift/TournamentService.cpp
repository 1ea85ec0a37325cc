/*
 * Settles which tournament service the client talks to and keeps what is needed to report and stop
 * it. A configured service is taken as named, without contacting it here; otherwise one is started
 * in the process and its address and credentials replace those in the settings.
 */
#include "TournamentService.h"

#include "platform/core/Log.h"

TournamentService TournamentService::Choose(const Tolvyn::Common::TolvynSettings& configured,
                                            bool configuresService, const std::string& dataDir,
                                            const std::string& serviceAssets) {
    TournamentService t;
    t.settings = configured;
    if (configuresService) {
        t.kind = Kind::Configured;
        engine::Log::Info("tournament service: " + configured.scheme + "://" + configured.host +
                          " (configured)");
        return t;
    }
    try {
        // The kind changes to Embedded only after the start and the new settings have both
        // succeeded. When Start throws, the settings remain as configured and the reason goes into
        // problem.
        t.embedded = EmbeddedService::Start(dataDir, serviceAssets);
        t.settings = t.embedded->clientSettings(configured);
        t.kind = Kind::Embedded;
        engine::Log::Info("tournament service: " + t.settings.scheme + "://" + t.settings.host +
                          " (embedded, " + t.embedded->databasePath() + ")");
    } catch (const std::exception& e) {
        t.kind = Kind::None;
        t.problem = e.what();
        engine::Log::Error(std::string("the embedded tournament service could not start: ") + e.what());
    }
    return t;
}

nlohmann::ordered_json TournamentService::describe() const {
    nlohmann::ordered_json out;
    out["service"] = kind == Kind::Configured ? "configured" : kind == Kind::Embedded ? "embedded" : "none";
    if (kind != Kind::None) {
        out["address"] = settings.scheme + "://" + settings.host;
        out["gameID"] = settings.gameID;
    }
    if (embedded) out["database"] = embedded->databasePath();
    if (kind == Kind::None) out["problem"] = problem;
    return out;
}

// The embedded object is kept, so describe() still gives its database and the address saved at the
// start. Without an embedded service nothing happens.
void TournamentService::Stop() {
    if (embedded) embedded->Stop();
}
