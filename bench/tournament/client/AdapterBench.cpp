// 100 requests in flight through the tournament HTTP adapter to a local server, against a bare
// curl multi loop doing the same (target: at most 1.1x). Both admit the same: the client hands
// at most 8 requests to curl at once and queues the rest, and so does the bare loop.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>
#include <thread>
#include <vector>

#include "BenchServer.h"
#include "platform/core/Engine.h"
#include "platform/net/HttpClient.h"
#include "tournament/client/HttpRequestAdapter.h"

namespace {

constexpr int kRequests = 100;
constexpr int kAdmitted = 8;  // the client's maxConnections()

benchnet::BenchServer& server() {
    static benchnet::BenchServer s(R"({"currencylist":[{"name":"Gems","key":"key_gems"}]})");
    return s;
}

size_t sink(char*, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(static_cast<size_t>(size * n), ' ');
    return size * n;
}

void BM_BareCurlMulti(benchmark::State& state) {
    const std::string url = server().base() + "/v1/getcurrencylist";
    CURLM* multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, static_cast<long>(kAdmitted));
    for (auto _ : state) {
        std::vector<CURL*> easies;
        std::vector<std::string> bodies(kRequests);
        std::vector<curl_slist*> lists;
        for (int i = 0; i < kRequests; ++i) {
            CURL* e = curl_easy_init();
            curl_slist* h = nullptr;
            h = curl_slist_append(h, "Accept: application/json");
            h = curl_slist_append(h, "Authorization: Bearer t");
            h = curl_slist_append(h, "userid: t");
            h = curl_slist_append(h, "version: 1");
            h = curl_slist_append(h, "platform: Android");
            curl_easy_setopt(e, CURLOPT_URL, url.c_str());
            curl_easy_setopt(e, CURLOPT_HTTPHEADER, h);
            curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &sink);
            curl_easy_setopt(e, CURLOPT_WRITEDATA, &bodies[static_cast<size_t>(i)]);
            curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, 15000L);
            curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
            easies.push_back(e);
            lists.push_back(h);
        }
        // Admission as the client does it: at most kAdmitted handles in the multi at once, the
        // next one added as soon as one is done.
        size_t next = 0;
        int inMulti = 0;
        auto admit = [&] {
            while (inMulti < kAdmitted && next < easies.size()) {
                curl_multi_add_handle(multi, easies[next++]);
                ++inMulti;
            }
        };
        admit();
        int running = 1;
        int done = 0;
        while (done < kRequests) {
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* m = curl_multi_info_read(multi, &left))
                if (m->msg == CURLMSG_DONE) {
                    ++done;
                    curl_multi_remove_handle(multi, m->easy_handle);
                    --inMulti;
                }
            admit();
            if (done < kRequests) curl_multi_poll(multi, nullptr, 0, 1, nullptr);
        }
        for (size_t i = 0; i < easies.size(); ++i) {
            curl_easy_cleanup(easies[i]);
            curl_slist_free_all(lists[i]);
        }
    }
    curl_multi_cleanup(multi);
    state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_BareCurlMulti)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AdapterHundredInFlight(benchmark::State& state) {
    const std::string url = server().base() + "/v1/getcurrencylist";
    engine::HttpClient http;  // outside an engine  // pumped by hand with the same wait as the bare loop
    Tolvyn::Server::AdapterHttpClient settings;
    settings.transport = &http;
    Tolvyn::Server::HttpRequestAdapter adapter(settings);
    for (auto _ : state) {
        std::vector<engine::Task<std::string>> tasks;
        tasks.reserve(kRequests);
        for (int i = 0; i < kRequests; ++i)
            tasks.push_back(adapter.SendAsync(
                "GET", url,
                {{"Authorization", "Bearer t"}, {"userid", "t"}, {"version", "1"}, {"platform", "Android"}},
                std::nullopt, 15));
        while (http.inFlight() > 0) {
            http.pump();
            if (http.inFlight() > 0) http.waitForActivity(1);
        }
        for (auto& t : tasks)
            if (t.failed()) state.SkipWithError("request failed");
    }
    state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_AdapterHundredInFlight)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
