#pragma once
// A worker process of vellumex-server: reads one drawing after another, each handed over as an
// open file, through the console program's JSON run, and answers with the record. It ends when
// its server closes the socket (or dies).
namespace vx::server {

int WorkerMain(int socket);

}  // namespace vx::server
