#!/usr/bin/env bash
# Fails, naming file and line, on an include that runs against scripts/layers.txt or closes a cycle.
set -euo pipefail
exec python3 "$(dirname "$0")/check_layers.py"
