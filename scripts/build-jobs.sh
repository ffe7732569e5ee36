#!/usr/bin/env bash
# Prints how many compiler jobs this machine can run at once: one per core,
# but no more than the memory allows at about 2 GiB a job (an instrumented
# unity batch of tests peaks at 1.9 GiB) after 1 GiB kept for the linker and
# the rest of the machine, and at least one.
#   scripts/build-jobs.sh            the job count
#   QM_BUILD_JOBS=N                  overrides it
# Memory is what the kernel says is available now (other work on a shared
# machine counts), capped by the cgroup's limit where one is set.
set -euo pipefail

if [ -n "${QM_BUILD_JOBS:-}" ]; then
  echo "$QM_BUILD_JOBS"
  exit 0
fi

per_job_kib=$((2 * 1024 * 1024))
reserve_kib=$((1024 * 1024))
cores=$(nproc)
avail_kib=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo)
if [ -z "$avail_kib" ]; then
  avail_kib=$(awk '/^MemTotal:/ { print $2 }' /proc/meminfo)
fi

# A container's own limit (cgroup v2, then v1) may be lower than the host's.
for limit_file in /sys/fs/cgroup/memory.max /sys/fs/cgroup/memory/memory.limit_in_bytes; do
  if [ -r "$limit_file" ]; then
    limit=$(cat "$limit_file")
    if [[ "$limit" =~ ^[0-9]+$ ]]; then
      used=0
      for usage_file in /sys/fs/cgroup/memory.current /sys/fs/cgroup/memory/memory.usage_in_bytes; do
        if [ -r "$usage_file" ]; then used=$(cat "$usage_file"); break; fi
      done
      free_kib=$(( (limit - used) / 1024 ))
      if [ "$free_kib" -lt "$avail_kib" ]; then avail_kib=$free_kib; fi
    fi
    break
  fi
done

jobs=$(( (avail_kib - reserve_kib) / per_job_kib ))
if [ "$jobs" -gt "$cores" ]; then jobs=$cores; fi
if [ "$jobs" -lt 1 ]; then jobs=1; fi
echo "$jobs"
