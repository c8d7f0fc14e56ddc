#include "host/gtk/command_worker.h"

#include <malloc.h>

#include "host/gtk/guard.h"

namespace tl::host::gtk {
namespace {

constexpr std::size_t kTrimAfterBytes = 256 * 1024;

struct Job {
    CommandWorker::Work work;
    CommandWorker::Done done;
    commands::Answer answer;
};

commands::Answer run_work(const CommandWorker::Work& work) {
    try {
        return work();
    } catch (const std::exception& e) {
        return commands::Answer::error(std::string("internal error: ") + e.what());
    } catch (...) {
        return commands::Answer::error("internal error");
    }
}

gboolean deliver(gpointer data) {
    auto* job = static_cast<Job*>(data);
    guarded("worker", [&] { job->done(std::move(job->answer)); });
    return G_SOURCE_REMOVE;
}

void free_job(gpointer data) {
    delete static_cast<Job*>(data);
}

void on_thread(gpointer data, gpointer) {
    auto* job = static_cast<Job*>(data);
    job->answer = run_work(job->work);
    // A render's parse tree is many times the document; freed, it stayed in
    // the thread's arena (17 MB after a 1 MB document) until given back here.
    // Only after a large answer: the change watch asks for a stamp every two
    // seconds, and walking the arenas then would be work for nothing.
    const commands::Answer& a = job->answer;
    const std::size_t size = a.bytes ? a.bytes->size() : a.text ? a.text->size() : a.json.size();
    if (size >= kTrimAfterBytes) malloc_trim(0);
    g_idle_add_full(G_PRIORITY_DEFAULT, deliver, job, free_job);
}

}  // namespace

CommandWorker::CommandWorker() {
    GError* error = nullptr;
    // One thread: commands run in the order the pages asked, and the
    // renderer's shared set-up is never entered twice at once.
    pool_ = g_thread_pool_new(on_thread, nullptr, 1, FALSE, &error);
    if (!pool_)
        log_line("worker",
                 std::string("commands run on the loop: ") + (error ? error->message : "no thread"));
    g_clear_error(&error);
}

CommandWorker::~CommandWorker() {
    if (pool_) g_thread_pool_free(pool_, TRUE, TRUE);
}

void CommandWorker::run(Work work, Done done) {
    auto* job = new Job{std::move(work), std::move(done), {}};
    if (pool_ && g_thread_pool_push(pool_, job, nullptr)) return;
    job->answer = run_work(job->work);
    job->done(std::move(job->answer));
    delete job;
}

}  // namespace tl::host::gtk
