/*
 * Builds the base address and the TournamentApiClient that carries out the requests; the shorter
 * constructor creates an HttpRequestAdapter and delegates to the other.
 */
#include "tournament/client/TournamentClient.h"

#include "tournament/client/HttpRequestAdapter.h"

namespace Tolvyn::Tourney::Server {

TournamentClient::TournamentClient(const Tolvyn::Common::CommonClient& baseClient)
    : TournamentClient(baseClient, Tolvyn::Server::HttpRequestAdapter::WithGzip(false, false)) {}

TournamentClient::TournamentClient(const Tolvyn::Common::CommonClient& baseClient,
                                   std::shared_ptr<Tolvyn::Server::IHttpAdapter> adapter)
    : _apiClient(std::make_shared<TournamentApiClient>(baseClient.Scheme() + "://" + baseClient.Host() + "/",
                                                       std::move(adapter),
                                                       Tolvyn::Common::CommonClient::DefaultTimeout)) {}

}  // namespace Tolvyn::Tourney::Server
