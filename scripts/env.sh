# Common environment for the build scripts (sourced).
if [ -d /usr/lib/jvm/java-17-openjdk-amd64 ]; then
  export JAVA_HOME=/usr/lib/jvm/java-17-openjdk-amd64
  export PATH="$JAVA_HOME/bin:$PATH"
fi
JOBS=$(nproc 2>/dev/null || echo 4)
