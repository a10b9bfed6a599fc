#pragma once
// The command line of tessano-ipserver: options, configuration, listening, the log on
// standard error, and the clean stop on SIGTERM or SIGINT. Returns the exit code.
class QCoreApplication;

int runIpServer(QCoreApplication& app);
