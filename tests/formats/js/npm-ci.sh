#!/bin/sh
# Installs the pinned three.js into the given folder (which holds copies of
# package.json and package-lock.json) with npm ci, unless exactly that lock
# is installed there already: then nothing is fetched.
# Usage: npm-ci.sh FOLDER [NPM]
set -eu
npm=${2:-npm}
cd "$1"
if [ -f node_modules/.installed-lock ] && cmp -s package-lock.json node_modules/.installed-lock; then
  echo "three.js: node_modules matches package-lock.json"
  exit 0
fi
"$npm" ci --no-audit --no-fund --prefer-offline
cp package-lock.json node_modules/.installed-lock
