/*
 * Waits without a time limit for the held thread on destruction.
 */
#include "engine/CSourceCtx.h"

CSourceCtx::~CSourceCtx() { CMyThread::Stop(kInfinite); }
