// Programs that stopped instead of ending, kept until they are brought back (FG) or end.  A
// job keeps its number while it lives; a new one takes the number after the highest.
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/host.h"

namespace {

std::vector<host::StoppedJob> jobs;  // in the order they stopped, the newest last
std::vector<std::string> commands;   // their commands in code page 437, as job_at hands them out
uint32_t stops = 0;
bool stopped_last = false;

void list_changed() {
    commands.clear();
    for (const host::StoppedJob& job : jobs) commands.push_back(host::to_cp437(job.command));
}

}  // namespace

namespace host {

void keep_stopped(StoppedJob job) {
    if (job.number == 0) {
        uint16_t highest = 0;
        for (const StoppedJob& other : jobs) highest = std::max(highest, other.number);
        job.number = static_cast<uint16_t>(highest + 1);
    }
    jobs.push_back(std::move(job));
    ++stops;
    list_changed();
}

bool take_job(uint16_t number, StoppedJob& job) {
    for (auto at = jobs.begin(); at != jobs.end(); ++at) {
        if (at->number != number) continue;
        job = std::move(*at);
        jobs.erase(at);
        list_changed();
        return true;
    }
    return false;
}

void reap_jobs() {
    size_t before = jobs.size();
    jobs.erase(std::remove_if(jobs.begin(), jobs.end(),
                              [](const StoppedJob& job) {
                                  int status;
                                  pid_t waited = waitpid(job.pid, &status, WNOHANG);
                                  return waited == job.pid || (waited < 0 && errno == ECHILD);
                              }),
               jobs.end());
    if (jobs.size() != before) list_changed();
}

void end_jobs() {
    for (const StoppedJob& job : jobs) {
        kill(-job.pid, SIGHUP);
        kill(-job.pid, SIGCONT);
    }
    jobs.clear();
    list_changed();
}

void note_stopped(bool stopped) { stopped_last = stopped; }

}  // namespace host

namespace platform {

bool job_control() { return true; }

size_t job_count() {
    host::reap_jobs();
    return jobs.size();
}

Job job_at(size_t index) { return Job{jobs[index].number, commands[index].c_str()}; }

bool last_run_stopped() { return stopped_last; }

uint32_t job_stops() { return stops; }

}  // namespace platform
